"""A throwaway Debian system in a folder, made by debootstrap, to install packages into.

Every command inside it runs in a mount and PID namespace of its own (unshare), with /proc and /dev/pts mounted
there for it, and unmounted again when it ends; nothing is taken from the caller's /proc or /dev. Normally the
namespace's mounts are private, so they vanish with it whichever way the command ends, also when the test itself is
killed. When the caller is itself in a chroot, its root is no mount point and cannot be made private: the mounts
then keep the caller's propagation, and are unmounted by the command's shell on its way out and, should it be
killed, by remove() before anything is deleted.
"""

import ctypes
import os
import re
import signal
import subprocess

_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    # unshare gets SIGKILL if the test dies; its --kill-child passes that on to the whole namespace.
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def _as_root():
    """Nothing as root, or sudo without a password prompt (which fails at once rather than wait for one)."""
    return [] if os.geteuid() == 0 else ["sudo", "--non-interactive"]


_propagation = None


def _namespaced(command):
    global _propagation
    if _propagation is None:  # private unless this process's root is no mount point (a chroot)
        probe = subprocess.run([*_as_root(), "unshare", "--mount", "--propagation", "private", "true"],
                               capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
        _propagation = "private" if probe.returncode == 0 else "unchanged"
    return [*_as_root(), "unshare", "--mount", "--propagation", _propagation, "--pid", "--fork", "--kill-child", "--",
            *command]


def host_release():
    """The running system's codename (bookworm, ...): the package's dependencies are that release's."""
    with open("/etc/os-release", encoding="utf-8") as file:
        for line in file:
            if line.startswith("VERSION_CODENAME="):
                return line.split("=", 1)[1].strip().strip('"')
    raise RuntimeError("/etc/os-release names no VERSION_CODENAME")


def host_mirror():
    """The Debian archive this system's apt uses (one-line or deb822 sources), so the chroot takes the same."""
    sources = ["/etc/apt/sources.list"]
    folder = "/etc/apt/sources.list.d"
    if os.path.isdir(folder):
        sources += [os.path.join(folder, name) for name in sorted(os.listdir(folder))]
    for path in sources:
        if not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as file:
            text = file.read()
        for uri in re.findall(r"^\s*deb\s+(?:\[[^]]*\]\s+)?(\S+)", text, re.M) + \
                re.findall(r"^\s*URIs:\s*(\S+)", text, re.M):
            if re.search(r"/debian/?$", uri):
                return uri
    return "http://deb.debian.org/debian"


def host_apt_proxy():
    """The HTTP proxy this system's apt is set to use (Acquire::http::Proxy), or None."""
    completed = subprocess.run(["apt-config", "shell", "PROXY", "Acquire::http::Proxy"], capture_output=True,
                               stdin=subprocess.DEVNULL, timeout=60)
    found = re.match(r"PROXY='([^']+)'", completed.stdout.decode())
    return found.group(1) if completed.returncode == 0 and found else None


def mounts_under(folder):
    """The mount points at or below FOLDER, as this process sees them (none, once every command has ended)."""
    folder = os.path.realpath(folder)
    found = []
    if not os.path.exists("/proc/self/mountinfo"):  # no /proc, no mounts to see (rm stays on one file system)
        return found
    with open("/proc/self/mountinfo", encoding="utf-8") as file:
        for line in file:
            point = re.sub(r"\\([0-7]{3})", lambda m: chr(int(m.group(1), 8)), line.split()[4])
            if point == folder or point.startswith(folder + "/"):
                found.append(point)
    return found


class CommandFailed(AssertionError):
    pass


class DebianChroot:
    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.environment = []  # NAME=VALUE for debootstrap and the namespace's shell (sudo would drop them)

    def _run(self, command, timeout):
        try:
            completed = subprocess.run(_namespaced(["env", *self.environment, *command]), capture_output=True,
                                       stdin=subprocess.DEVNULL, timeout=timeout, preexec_fn=_die_with_parent)
        except subprocess.TimeoutExpired as expired:  # subprocess has killed unshare, and so the namespace
            raise CommandFailed(f"timed out after {timeout} s: {command}\n{(expired.stderr or b'').decode()}")
        return completed

    def bootstrap(self, release, mirror, timeout, proxy=None):
        """debootstrap --variant=minbase; debootstrap mounts /proc and /sys in the folder itself, inside our
        namespace. PROXY, when given, is the HTTP proxy for debootstrap and for apt in the new system."""
        if proxy:
            self.environment = [f"http_proxy={proxy}"]
        completed = self._run(["debootstrap", "--variant=minbase", release, self.root, mirror], timeout)
        if completed.returncode != 0:
            log = os.path.join(self.root, "debootstrap/debootstrap.log")
            detail = open(log, errors="replace").read()[-3000:] if os.path.exists(log) else ""
            raise CommandFailed(f"debootstrap {release} {mirror} failed:\n{completed.stderr.decode()[-3000:]}"
                                f"\n{detail}")
        if proxy:
            self.run(f"echo 'Acquire::http::Proxy \"{proxy}\";' > /etc/apt/apt.conf.d/01proxy")

    def run(self, script, timeout=300, check=True):
        """SCRIPT run by sh inside the system, as root, with /proc and /dev/pts mounted; gives (status, stdout,
        stderr), or raises with them when CHECK and the status is not 0."""
        inner = ("trap 'umount \"$1/dev/pts\" 2>/dev/null; umount \"$1/proc\" 2>/dev/null' EXIT; "
                 "trap 'exit 130' INT TERM HUP; set -e; "
                 "mount -t proc proc \"$1/proc\"; "
                 "mount -t devpts -o newinstance,ptmxmode=0666 devpts \"$1/dev/pts\"; "
                 "chroot \"$1\" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "
                 "DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 /bin/sh -c \"$2\"")
        completed = self._run(["sh", "-c", inner, "sh", self.root, script], timeout)
        result = (completed.returncode, completed.stdout.decode(errors="replace"),
                  completed.stderr.decode(errors="replace"))
        if check and completed.returncode != 0:
            raise CommandFailed(f"status {result[0]} from {script!r}:\n{result[1][-3000:]}\n{result[2][-3000:]}")
        return result

    def copy_in(self, path, folder="/tmp"):
        """PATH copied into the system's FOLDER; gives its path there."""
        target = os.path.join(folder, os.path.basename(path))
        completed = subprocess.run([*_as_root(), "cp", path, self.root + target], capture_output=True)
        if completed.returncode != 0:
            raise CommandFailed(completed.stderr.decode())
        return target

    def remove(self):
        """Deletes the folder, after making sure that nothing is mounted below it."""
        for point in reversed(mounts_under(self.root)):  # only if a command was stopped in a way we did not see
            subprocess.run([*_as_root(), "umount", "--lazy", point], check=False)
        if mounts_under(self.root):
            raise RuntimeError(f"still mounted under {self.root}: {mounts_under(self.root)}; not deleting it")
        subprocess.run([*_as_root(), "rm", "-rf", "--one-file-system", self.root], check=False)
