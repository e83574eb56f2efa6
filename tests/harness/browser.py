"""Headless Chromium driven over the DevTools protocol: a page, real key and pointer events, JavaScript to read
what the page shows. Debian's chromium and python3-websocket; no browser of its own.

    with Browser() as browser:
        page = browser.open("http://127.0.0.1:8000/worm.html?test")
        page.press("Right")
        page.evaluate("1 + 1")
"""

import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.request

import websocket  # python3-websocket

CHROMIUM = os.environ.get("WORM_CHROMIUM", "/usr/bin/chromium")


class BrowserError(Exception):
    pass


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


# DevTools key events: the key's `key`, `code` and Windows virtual key code, by the names the tests use.
KEYS = {
    "Left": ("ArrowLeft", "ArrowLeft", 37), "Right": ("ArrowRight", "ArrowRight", 39),
    "Up": ("ArrowUp", "ArrowUp", 38), "Down": ("ArrowDown", "ArrowDown", 40),
    "Home": ("Home", "Home", 36), "End": ("End", "End", 35),
    "Enter": ("Enter", "Enter", 13), "Esc": ("Escape", "Escape", 27), "Space": (" ", "Space", 32),
    "Pause": ("Pause", "Pause", 19), "F11": ("F11", "F11", 122), "Control": ("Control", "ControlLeft", 17),
}
MODIFIER_BITS = {"Alt": 1, "Ctrl": 2, "Meta": 4, "Shift": 8}


class Page:
    def __init__(self, socket_url):
        self.socket = websocket.create_connection(socket_url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.console = []

    def call(self, method, **params):
        self.next_id += 1
        ident = self.next_id
        self.socket.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("method") == "Runtime.consoleAPICalled":
                args = message["params"]["args"]
                self.console.append(" ".join(str(arg.get("value", arg.get("description", ""))) for arg in args))
            if message.get("id") == ident:
                if "error" in message:
                    raise BrowserError(f"{method}: {message['error']}")
                return message.get("result", {})

    def evaluate(self, expression, await_promise=True, timeout_seconds=60):
        result = self.call("Runtime.evaluate", expression=expression, awaitPromise=await_promise,
                           returnByValue=True, timeout=int(timeout_seconds * 1000))
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise BrowserError(f"in the page: {text}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout_seconds=30, label="condition"):
        deadline = time.monotonic() + timeout_seconds
        while time.monotonic() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(0.05)
        raise BrowserError(f"timed out after {timeout_seconds} s waiting for {label}")

    def key_event(self, kind, key, modifiers):
        text_key, code, virtual_code = KEYS.get(key, (key, "Key" + key.upper() if key.isalpha() else key, 0))
        if not virtual_code and len(key) == 1:
            virtual_code = ord(key.upper())
        bits = sum(MODIFIER_BITS[name] for name in modifiers)
        params = {"type": kind, "key": text_key, "code": code, "windowsVirtualKeyCode": virtual_code,
                  "nativeVirtualKeyCode": virtual_code, "modifiers": bits}
        if kind == "keyDown" and len(text_key) == 1 and not (bits & 3):
            params["text"] = text_key
            params["unmodifiedText"] = text_key
        self.call("Input.dispatchKeyEvent", **params)

    def press_as(self, key, code, modifiers=(), virtual_code=0):
        """A press and release of a key given as a layout gives it: its `key` text and its `code` (place)."""
        bits = sum(MODIFIER_BITS[name] for name in modifiers)
        down = {"type": "keyDown" if len(key) == 1 and not (bits & 3) else "rawKeyDown", "key": key, "code": code,
                "windowsVirtualKeyCode": virtual_code, "nativeVirtualKeyCode": virtual_code, "modifiers": bits}
        if down["type"] == "keyDown":
            down["text"] = key
        self.call("Input.dispatchKeyEvent", **down)
        self.call("Input.dispatchKeyEvent", **dict(down, type="keyUp", text=""))

    def press(self, name):
        """A key press and release, such as "Right", "x", "Ctrl+Pause", "Alt+Enter"."""
        *modifiers, key = name.split("+") if name != "+" else ["+"]
        bits_down = []
        for modifier in modifiers:
            bits_down.append(modifier)
            self.key_event("rawKeyDown", {"Ctrl": "Control"}.get(modifier, modifier), bits_down)
        self.key_event("keyDown", key, modifiers)
        self.key_event("keyUp", key, modifiers)
        for modifier in reversed(modifiers):
            bits_down.remove(modifier)
            self.key_event("keyUp", {"Ctrl": "Control"}.get(modifier, modifier), bits_down)

    def tap(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))

    def close(self):
        self.socket.close()


class Browser:
    def __init__(self, width=1400, height=1100):
        self.width, self.height = width, height

    def __enter__(self):
        if not os.path.exists(CHROMIUM):
            raise BrowserError(f"no browser at {CHROMIUM}")
        self.profile = tempfile.mkdtemp(prefix="worm-chromium-")
        self.port = free_port()
        command = [CHROMIUM, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                   "--no-default-browser-check", "--disable-background-timer-throttling",
                   "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows",
                   f"--window-size={self.width},{self.height}", f"--user-data-dir={self.profile}",
                   f"--remote-debugging-port={self.port}", "about:blank"]
        self.log = open(os.path.join(self.profile, "chromium.log"), "w")
        self.process = subprocess.Popen(command, stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 30
        while True:
            try:
                with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/version", timeout=2):
                    break
            except OSError:
                if self.process.poll() is not None or time.monotonic() > deadline:
                    raise BrowserError("chromium did not start its DevTools server")
                time.sleep(0.1)
        return self

    def new_target(self):
        """A new blank tab: its DevTools target (id, webSocketDebuggerUrl)."""
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}/json/new?about:blank", method="PUT")
        with urllib.request.urlopen(request, timeout=10) as answer:
            return json.load(answer)

    def new_tab(self):
        """A new blank tab as a Page, its runtime and page events on, not yet navigated anywhere."""
        page = Page(self.new_target()["webSocketDebuggerUrl"])
        page.call("Runtime.enable")
        page.call("Page.enable")
        return page

    def open(self, url):
        page = self.new_tab()
        page.call("Page.navigate", url=url)
        page.wait_for("document.readyState === 'complete' && window.wormTest !== undefined", label="page load")
        return page

    def __exit__(self, *exc):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)
