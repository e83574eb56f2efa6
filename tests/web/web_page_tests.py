"""The web page around a program, as its users meet it in headless Chromium: the layout on a phone (touch, 3 device
pixels, portrait and landscape) and on desktops, the keyboard order and the screen reader's texts, the page's
conventions (icons, manifest, offline use), and the pages whose program cannot load or that are opened from a file.

    /usr/bin/python3 -B -m tests.web.web_page_tests
        --site build/web/site --program worm --edition dutch --wormsim BUILD/tools/wormsim/wormsim
        [--artifacts DIR] [unittest names...]

Screens are judged from the browser's own screenshots, at the device's pixels. Exit status 77 when chromium or
python3-websocket is missing.
"""

import argparse
import base64
import functools
import http.server
import json
import os
import re
import shutil
import sys
import tempfile
import threading
import time
import unittest
import urllib.request

from tests.harness import window_harness as harness

SKIP_STATUS = 77
try:
    from tests.harness.browser import CHROMIUM, Browser, BrowserError
    from tests.platform.web import web_tests
except ImportError as missing:
    print(f"SKIP: {missing} (python3-websocket)")
    sys.exit(SKIP_STATUS)

OPTIONS = None
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
START_SECONDS = 30
# (name, CSS width, CSS height, device pixels per CSS pixel, a touch screen)
PHONE_PORTRAIT = ("phone-portrait", 390, 844, 3, True)
PHONE_LANDSCAPE = ("phone-landscape", 844, 390, 3, True)
DESKTOP = ("desktop-1920x1080", 1920, 1080, 1, False)
# A 1366x768 screen at 125 %: the browser's window gets 1093x614 CSS pixels of it.
LAPTOP_125 = ("laptop-1366x768-125", 1093, 614, 1.25, False)
NOT_LOADED = {"dutch": "Het programma kon niet worden geladen: de bestanden ontbreken of zijn beschadigd. "
                       "Bouw de site opnieuw met scripts/build-web.",
              "english": "The program could not be loaded: its files are missing or damaged. "
                         "Build the site again with scripts/build-web."}


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Site:
    """A folder served on a free port of 127.0.0.1 until stopped."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.address = f"http://127.0.0.1:{self.server.server_address[1]}"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        if self.server:
            self.server.shutdown()
            self.server.server_close()
            self.server = None


def open_page(browser, url, device=None, before_load=None, wait_for_hooks=True):
    """A new tab with the device's metrics (and touch) set before the page loads."""
    page = browser.new_tab()
    if device:
        _, width, height, scale, touch = device
        page.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale,
                  mobile=touch, screenWidth=width, screenHeight=height)
        page.call("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5 if touch else 1)
    if before_load:
        page.call("Page.addScriptToEvaluateOnNewDocument", source=before_load)
    page.call("Page.navigate", url=url)
    page.call("Page.bringToFront")  # the focused tab, whose keys move the focus
    ready = "document.readyState === 'complete'" + (" && window.wormTest !== undefined" if wait_for_hooks else "")
    page.wait_for(ready, label="page load")
    return page


def touch(page, x, y, hold_seconds=0.0):
    """A finger on (x, y) CSS pixels, lifted after `hold_seconds`."""
    point = [{"x": x, "y": y, "radiusX": 4, "radiusY": 4, "force": 1, "id": 1}]
    page.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
    if hold_seconds:
        time.sleep(hold_seconds)
    page.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])


def press_tab(page):
    """Tab as a keyboard gives it: the key and its character."""
    down = {"key": "Tab", "code": "Tab", "windowsVirtualKeyCode": 9, "nativeVirtualKeyCode": 9}
    page.call("Input.dispatchKeyEvent", type="keyDown", text="\t", unmodifiedText="\t", **down)
    page.call("Input.dispatchKeyEvent", type="keyUp", **down)


def press_enter(page):
    """Enter with its character, as a keyboard gives it (a focused button takes it as a press)."""
    down = {"key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 13, "nativeVirtualKeyCode": 13}
    page.call("Input.dispatchKeyEvent", type="keyDown", text="\r", unmodifiedText="\r", **down)
    page.call("Input.dispatchKeyEvent", type="keyUp", **down)


def box(page, selector):
    return page.evaluate(f"(() => {{ const r = document.querySelector({json.dumps(selector)})"
                         ".getBoundingClientRect(); return {left: r.left, top: r.top, right: r.right,"
                         " bottom: r.bottom, width: r.width, height: r.height}; })()")


def centre(rectangle):
    return (rectangle["left"] + rectangle["width"] / 2, rectangle["top"] + rectangle["height"] / 2)


# Reads a screenshot back in the browser (its own PNG decoder, no file): the program's 640x480 colour numbers as
# the screenshot shows them, each pixel read at its middle; with `whole` device pixels a pixel, the first device
# pixel that differs from its pixel's colour.
READ_SCREENSHOT = """async (data, whole) => {
  const canvasBox = wormTest.canvas.getBoundingClientRect();
  const frame = parseFloat(getComputedStyle(wormTest.canvas).borderLeftWidth) || 0;
  const left = canvasBox.left + frame, top = canvasBox.top + frame, scale = wormTest.scale;
  const device = devicePixelRatio;
  const bitmap = await createImageBitmap(await (await fetch("data:image/png;base64," + data)).blob());
  const drawn = new OffscreenCanvas(bitmap.width, bitmap.height).getContext("2d");
  drawn.drawImage(bitmap, 0, 0);
  const pixels = drawn.getImageData(0, 0, bitmap.width, bitmap.height).data;
  const palette = new Map(%s.map(([r, g, b], colour) => [r << 16 | g << 8 | b, colour]));
  const colourAt = (x, y) => {
    const at = 4 * (y * bitmap.width + x);
    const colour = palette.get(pixels[at] << 16 | pixels[at + 1] << 8 | pixels[at + 2]);
    return colour === undefined ? 255 : colour;
  };
  // The browser puts the picture on whole device pixels.
  const x0 = Math.round(left * device), y0 = Math.round(top * device);
  const across = Math.round(640 * scale * device), down = Math.round(480 * scale * device);
  const colours = new Uint8Array(640 * 480);
  for (let y = 0; y < 480; ++y) {
    for (let x = 0; x < 640; ++x) {
      colours[y * 640 + x] = colourAt(x0 + Math.floor((x + 0.5) * across / 640), y0 + Math.floor((y + 0.5) * down / 480));
    }
  }
  let uneven = null;
  if (whole) {
    search: for (let y = 0; y < 480 * whole; ++y) {
      for (let x = 0; x < 640 * whole; ++x) {
        if (colourAt(x0 + x, y0 + y) !== colours[Math.floor(y / whole) * 640 + Math.floor(x / whole)]) {
          uneven = [x, y];
          break search;
        }
      }
    }
  }
  let text = "";
  for (let i = 0; i < colours.length; i += 0x8000) text += String.fromCharCode.apply(null, colours.subarray(i, i + 0x8000));
  return {width: bitmap.width, height: bitmap.height, colours: btoa(text), uneven,
          perPixel: scale * device, left: left * device, top: top * device};
}""" % json.dumps(harness.PALETTE)


# Lays a second canvas, the same size and place as the screen, over it with the colour numbers `expected` (base64,
# 640x480); the browser scales it as it scales the screen.
OVERLAY = """(expected) => {
  const screen = wormTest.canvas, box = screen.getBoundingClientRect(), style = getComputedStyle(screen);
  const overlay = document.createElement("canvas");
  overlay.width = 640; overlay.height = 480; overlay.id = "expected-overlay";
  Object.assign(overlay.style, {position: "fixed", left: box.left + "px", top: box.top + "px", margin: "0",
    width: style.width, height: style.height, border: style.border, boxSizing: style.boxSizing,
    imageRendering: "pixelated", zIndex: 100});
  const context = overlay.getContext("2d"), image = context.createImageData(640, 480);
  const numbers = Uint8Array.from(atob(expected), (c) => c.charCodeAt(0));
  const palette = %s;
  for (let i = 0; i < numbers.length; ++i) {
    const [r, g, b] = palette[numbers[i]] || [255, 255, 255];
    image.data.set([r, g, b, 255], 4 * i);
  }
  context.putImageData(image, 0, 0);
  document.body.appendChild(overlay);
  return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(true))));
}""" % json.dumps(harness.PALETTE)

# The device pixels of two screenshots (base64 PNG) that differ inside the screen's rectangle (x, y, width, height
# in its pixels), less one device pixel at each edge, where the neighbours' colours may reach in.
DIFFERENCES = """async (first, second, x, y, width, height) => {
  const read = async (data) => {
    const bitmap = await createImageBitmap(await (await fetch("data:image/png;base64," + data)).blob());
    const drawn = new OffscreenCanvas(bitmap.width, bitmap.height).getContext("2d");
    drawn.drawImage(bitmap, 0, 0);
    return [drawn.getImageData(0, 0, bitmap.width, bitmap.height).data, bitmap.width];
  };
  const [a, stride] = await read(first), [b] = await read(second);
  const box = wormTest.canvas.getBoundingClientRect();
  const frame = parseFloat(getComputedStyle(wormTest.canvas).borderLeftWidth) || 0;
  const device = devicePixelRatio, scale = wormTest.scale;
  const left = Math.ceil((box.left + frame + x * scale) * device) + 1;
  const right = Math.floor((box.left + frame + (x + width) * scale) * device) - 1;
  const top = Math.ceil((box.top + frame + y * scale) * device) + 1;
  const bottom = Math.floor((box.top + frame + (y + height) * scale) * device) - 1;
  let differing = 0, lit = 0;
  for (let row = top; row < bottom; ++row) {
    for (let column = left; column < right; ++column) {
      const at = 4 * (row * stride + column);
      if (a[at] !== b[at] || a[at + 1] !== b[at + 1] || a[at + 2] !== b[at + 2]) ++differing;
      if (a[at] || a[at + 1] || a[at + 2]) ++lit;
    }
  }
  return {differing, lit, pixels: (right - left) * (bottom - top)};
}"""


def capture(page):
    return page.call("Page.captureScreenshot", format="png", captureBeyondViewport=False)["data"]


def screenshot(page, name, whole=0):
    """The viewport as the device shows it, at its device pixels, read back (READ_SCREENSHOT); kept among the
    artifacts where there is room."""
    data = page.call("Page.captureScreenshot", format="png", captureBeyondViewport=False)["data"]
    try:
        with open(os.path.join(OPTIONS.artifacts, f"{OPTIONS.program}-{name}.png"), "wb") as out:
            out.write(base64.b64decode(data))
    except OSError as error:
        print(f"screenshot {name} not kept: {error}")
    shown = page.evaluate(f"({READ_SCREENSHOT})({json.dumps(data)}, {whole})", timeout_seconds=60)
    shown["colours"] = base64.b64decode(shown["colours"])
    return shown


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = Site(OPTIONS.site)
        cls.browser = Browser()
        cls.browser.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.browser.__exit__(None, None, None)
        cls.site.stop()

    def open(self, device=None, query="?test", **options):
        page = open_page(self.browser, f"{self.site.address}/{OPTIONS.program}.html{query}", device, **options)
        self.addCleanup(page.close)
        return page

    def wait_for_title(self, page):
        titles = web_tests.golden_title_screens()
        page.wait_for("wormTest.running", START_SECONDS, "the program to start")
        deadline = time.monotonic() + START_SECONDS
        while time.monotonic() < deadline:
            if page.evaluate("wormTest.colours()") in titles:
                return
            time.sleep(0.1)
        self.fail("the canvas never showed the golden title screen")

    def wait_for_worm_screen(self, page):
        page.wait_for("(() => { const shown = wormTest.colourSet();"
                      " return [4, 11, 13].every(c => shown.includes(c)) && ![7, 10, 14].some(c => shown.includes(c));"
                      " })()", START_SECONDS, "the worm screen")
        time.sleep(1.5)  # past the first steps, whose points may lie over the status line

    def wait_for_colours(self, page, rectangle, expected, label):
        presented = page.evaluate("wormTest.waitForColours(%d, %d, %d, %d, '%s', %d)"
                                  % (*rectangle, web_tests.encoded(expected), START_SECONDS * 1000),
                                  timeout_seconds=START_SECONDS + 10)
        self.assertIsNotNone(presented, f"the canvas never showed the {label}")

    def keep(self, png, name):
        try:
            with open(os.path.join(OPTIONS.artifacts, f"{OPTIONS.program}-{name}.png"), "wb") as out:
                out.write(base64.b64decode(png))
        except OSError as error:
            print(f"screenshot {name} not kept: {error}")

    def record_pushed_keys(self, page):
        page.evaluate("(() => { const host = wormTest.host; const push = host.pushKeyName.bind(host);"
                      " window.pushedNames = []; host.pushKeyName = (name, at) => { pushedNames.push(name);"
                      " push(name, at); }; })()")


class PhoneLayout(PageTest):
    def test_screen_status_line_and_keys_in_view_in_both_orientations(self):
        ring_count = web_tests.crop(web_tests.recorded_screen(web_tests.LEAVE_PROMPT + f"{web_tests.KEY_AT} Right\n",
                                                              web_tests.MESSAGE_AT, "right"), web_tests.STATUS_MESSAGE)
        for device in (PHONE_PORTRAIT, PHONE_LANDSCAPE):
            name, width, height = device[:3]
            with self.subTest(device=name):
                page = self.open(device)
                self.assertTrue(page.evaluate("matchMedia('(pointer: coarse)').matches"), "no touch screen")
                # Everything a finger starts with: the start screen in the screen's place.
                touch(page, *centre(box(page, "#start-screen")))
                self.wait_for_title(page)
                touch(page, *centre(box(page, "#keys button[data-key=Space]")))  # leaves the title
                self.wait_for_worm_screen(page)
                touch(page, *centre(box(page, "#keys button[data-key=Right]")))
                self.wait_for_colours(page, web_tests.STATUS_MESSAGE, ring_count, "ring count after the tapped Right")
                self.assertEqual(page.evaluate("[innerWidth, innerHeight, scrollX, scrollY]"), [width, height, 0, 0])
                canvas = box(page, "#screen")
                self.assertGreaterEqual(canvas["left"], 0)
                self.assertGreaterEqual(canvas["top"], 0)
                self.assertLessEqual(canvas["right"], width)
                self.assertLessEqual(canvas["bottom"], height)
                keys = page.evaluate("Array.from(document.querySelectorAll('#keys button'), b => {"
                                     " const r = b.getBoundingClientRect();"
                                     " return [b.dataset.key, r.left, r.top, r.right, r.bottom]; })")
                self.assertEqual(len(keys), 21)
                for key, left, top, right, bottom in keys:
                    self.assertTrue(0 <= left and right <= width and 0 <= top and bottom <= height,
                                    f"the on-screen {key} lies outside the {name} viewport")
                # The status line as the phone's screen shows it: the viewport's screenshot against one of the
                # recorder's screen laid over the canvas, scaled by the same browser: "L = 11".
                shown = capture(page)
                self.keep(shown, name)
                expected = bytearray(base64.b64decode(page.evaluate("wormTest.colours()")))
                x, y, w, h = web_tests.STATUS_MESSAGE
                for row in range(h):
                    expected[(y + row) * 640 + x:(y + row) * 640 + x + w] = ring_count[row * w:(row + 1) * w]
                page.evaluate(f"({OVERLAY})({json.dumps(base64.b64encode(bytes(expected)).decode())})")
                reference = capture(page)
                self.keep(reference, name + "-expected")
                compared = page.evaluate(f"({DIFFERENCES})({json.dumps(shown)}, {json.dumps(reference)}, "
                                         f"{x}, {y}, {w}, {h})", timeout_seconds=60)
                self.assertGreater(compared["lit"], compared["pixels"] // 20, "the status line shows nothing")
                self.assertEqual(compared["differing"], 0,
                                 f"the {name} screenshot does not show the ring count: {compared}")
                self.assertEqual(page.evaluate("[devicePixelRatio * innerWidth, devicePixelRatio * innerHeight]"),
                                 [width * 3, height * 3])
                page.close()

    def test_full_screen_keeps_the_keys_on_a_touch_screen(self):
        page = self.open(PHONE_LANDSCAPE)
        touch(page, *centre(box(page, "#start-screen")))
        self.wait_for_title(page)
        windowed = page.evaluate("wormTest.scale")
        touch(page, *centre(box(page, "#fullscreen")))
        page.wait_for("document.fullscreenElement === document.getElementById('stage')", 10, "full screen")
        page.wait_for(f"wormTest.scale >= {windowed}", 10, "the full screen's layout")
        for selector in ("#screen", "#keys button[data-key=Right]", "#keys button[data-key=Esc]", "#fullscreen"):
            shown = box(page, selector)
            self.assertTrue(shown["width"] > 0 and 0 <= shown["left"] and shown["right"] <= PHONE_LANDSCAPE[1]
                            and 0 <= shown["top"] and shown["bottom"] <= PHONE_LANDSCAPE[2],
                            f"{selector} is not in view in full screen")
        # A tap on a key still reaches the program: the title is left.
        touch(page, *centre(box(page, "#keys button[data-key=Space]")))
        self.wait_for_worm_screen(page)

    def test_a_held_key_repeats_and_stops_when_let_go(self):
        page = self.open(PHONE_PORTRAIT)
        touch(page, *centre(box(page, "#start-screen")))
        self.wait_for_title(page)
        self.record_pushed_keys(page)
        touch(page, *centre(box(page, "#keys button[data-key=Up]")), hold_seconds=1.5)
        held = page.evaluate("pushedNames.length")
        time.sleep(0.6)
        self.assertEqual(page.evaluate("pushedNames.length"), held, "the key went on after it was let go")
        self.assertEqual(set(page.evaluate("pushedNames")), {"Up"})
        # A pause, then several presses a second: at least 6 in 1.5 s, not a stream.
        self.assertGreaterEqual(held, 6)
        self.assertLessEqual(held, 30)
        # A short tap is one press.
        page.evaluate("pushedNames.length = 0")
        touch(page, *centre(box(page, "#keys button[data-key=Up]")))
        time.sleep(0.6)
        self.assertEqual(page.evaluate("pushedNames"), ["Up"])


class DesktopScale(PageTest):
    # (device, the device pixels a pixel must be, or None for any whole number)
    CASES = [(DESKTOP, 2), (LAPTOP_125, None)]

    def test_whole_device_pixels_per_pixel(self):
        titles = {base64.b64decode(title) for title in web_tests.golden_title_screens()}
        for device, expected in self.CASES:
            name = device[0]
            with self.subTest(device=name):
                page = self.open(device)
                page.press("x")
                self.wait_for_title(page)
                per_pixel = page.evaluate("wormTest.scale * devicePixelRatio")
                whole = round(per_pixel)
                self.assertAlmostEqual(per_pixel, whole, places=6, msg=f"{per_pixel} device pixels a pixel")
                self.assertGreaterEqual(whole, 1)
                if expected is not None:
                    self.assertEqual(whole, expected)
                shown = screenshot(page, name, whole)
                self.assertIn(shown["colours"], titles, f"the {name} screenshot does not show the title screen")
                # Layout positions come in 64ths of a CSS pixel: within a 20th of a device pixel.
                self.assertAlmostEqual(shown["left"], round(shown["left"]), delta=0.05,
                                       msg="the picture starts between device pixels")
                self.assertAlmostEqual(shown["top"], round(shown["top"]), delta=0.05,
                                       msg="the picture starts between device pixels")
                # Every device pixel of every pixel in the pixel's colour: no pixel is wider or blurred.
                self.assertIsNone(shown["uneven"], f"{name}: a device pixel differs from its pixel's colour")
                page.close()


class KeyboardAndScreenReader(PageTest):
    def focused(self, page):
        return page.evaluate("(() => { const e = document.activeElement; const style = getComputedStyle(e);"
                             " return [e.id || e.tagName.toLowerCase() + ':' + (e.getAttribute('href') || ''),"
                             " style.outlineStyle, parseFloat(style.outlineWidth) || 0]; })()")

    def test_tab_reaches_the_screen_the_buttons_and_the_link_with_an_outline(self):
        page = self.open(DESKTOP)
        page.wait_for("document.querySelector('#start-screen .prompt').textContent === "
                      "document.querySelector('#start-screen .prompt').dataset.ready", 10, "the program to load")
        reached = []
        for _ in range(6):  # then the browser's own controls
            press_tab(page)
            element, outline, width = self.focused(page)
            reached.append(element)
            self.assertNotEqual(outline, "none", f"{element} has no focus outline")
            self.assertGreaterEqual(width, 2, f"{element}'s focus outline is too thin")
        # The start screen stands for the screen until the program runs.
        self.assertEqual(reached, ["start-screen", "fullscreen", "mute", "picture", "record", "a:index.html"])
        self.assertFalse(page.evaluate("wormTest.running || wormTest.starting"), "Tab started the program")
        # Enter on the start screen starts the program; the screen has the focus and its outline.
        page.evaluate("document.getElementById('start-screen').focus()")
        press_enter(page)
        self.wait_for_title(page)
        self.assertEqual(self.focused(page)[0], "screen")
        self.record_pushed_keys(page)
        press_tab(page)
        element, outline, _ = self.focused(page)
        self.assertEqual(element, "fullscreen", "Tab from the screen did not reach the full-screen button")
        self.assertNotEqual(outline, "none")
        # Enter on the button is the button's: full screen, and the program gets no key.
        press_enter(page)
        page.wait_for("document.fullscreenElement !== null", 10, "full screen from the focused button")
        self.assertEqual(page.evaluate("pushedNames"), [], "Tab or Enter on a button reached the program")

    def test_status_message_in_the_live_region_and_labels_in_the_page_language(self):
        language = "nl" if OPTIONS.edition == "dutch" else "en"
        page = self.open(DESKTOP)
        self.assertEqual(page.evaluate("document.documentElement.lang"), language)
        region = page.evaluate("(() => { const r = document.getElementById('status-text');"
                               " return [r.getAttribute('aria-live'), r.getAttribute('role')]; })()")
        self.assertEqual(region, ["polite", "status"])
        label = page.evaluate("wormTest.canvas.getAttribute('aria-label')")
        self.assertIn(OPTIONS.program, label)
        # The keys' names as a screen reader gives them, from the browser's own accessibility tree.
        names = page.evaluate("Array.from(document.querySelectorAll('#keys button'), b => b.getAttribute('aria-label'))")
        self.assertEqual(len(set(names)), len(names), "two on-screen keys have one name")
        self.assertTrue(all(re.fullmatch(r"[^:]+: .+", name) for name in names), names)
        tree = page.call("Accessibility.getFullAXTree")["nodes"]
        spoken = {node.get("name", {}).get("value") for node in tree if node.get("role", {}).get("value") == "button"}
        self.assertTrue(set(names) <= spoken, "the keys' labels are not their accessible names")
        right = names[[b for b in page.evaluate("Array.from(document.querySelectorAll('#keys button'),"
                                               " b => b.dataset.key)")].index("Right")]
        self.assertEqual(right.split(":")[0], {"nl": "Rechts", "en": "Right"}[language])
        page.press("x")
        self.wait_for_title(page)
        page.press("x")
        self.wait_for_worm_screen(page)
        page.press("Right")
        page.wait_for("document.getElementById('status-text').textContent === 'L = 11'", 10,
                      "the live region to hold the status message")
        page.press("Left")
        page.wait_for("document.getElementById('status-text').textContent === 'L = 10'", 10,
                      "the live region to follow the status line")


class Conventions(PageTest):
    def identity(self):
        with open(os.path.join(SOURCE, "packaging", "identity.cmake"), encoding="utf-8") as stream:
            return dict(re.findall(r'^set\((WORM_APP_\w+) "([^"]*)"\)', stream.read(), re.M))

    def fetch(self, name):
        with urllib.request.urlopen(f"{self.site.address}/{name}", timeout=10) as answer:
            return answer.status, answer.read()

    def test_icons_description_and_manifest_from_the_program_identity(self):
        identity = self.identity()
        page = self.open(DESKTOP)
        links = page.evaluate("Object.fromEntries(Array.from(document.querySelectorAll('link[rel]'),"
                              " l => [l.rel + ' ' + (l.getAttribute('sizes') || ''), l.getAttribute('href')]))")
        description = page.evaluate("document.querySelector('meta[name=description]').content")
        summary = identity["WORM_APP_SUMMARY_NL" if OPTIONS.edition == "dutch" else "WORM_APP_SUMMARY"]
        self.assertEqual(description, summary + ".")
        status, icon = self.fetch(links["icon 48x48"])
        self.assertEqual((status, icon[:4]), (200, b"\0\0\1\0"), "the favicon is no .ico")
        status, text = self.fetch(links["manifest "])
        manifest = json.loads(text)
        self.assertEqual(manifest["name"], identity["WORM_APP_NAME"])
        self.assertEqual(manifest["display"], "standalone")
        sizes = {}
        for icon in manifest["icons"]:
            status, png = self.fetch(icon["src"])
            self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
            sizes[icon["sizes"]] = (int.from_bytes(png[16:20], "big"), int.from_bytes(png[20:24], "big"))
        self.assertEqual(sizes, {"192x192": (192, 192), "512x512": (512, 512)})
        # The browser itself finds nothing wrong with the manifest.
        errors = page.call("Page.getAppManifest").get("errors", [])
        self.assertEqual([error for error in errors if error.get("critical")], [], errors)

    def test_mute_is_remembered(self):
        page = self.open(DESKTOP)
        self.assertEqual(page.evaluate("document.getElementById('mute').getAttribute('aria-pressed')"), "false")
        page.evaluate("document.getElementById('mute').click()")
        page.close()
        page = self.open(DESKTOP)
        self.assertEqual(page.evaluate("document.getElementById('mute').getAttribute('aria-pressed')"), "true")
        page.press("x")
        self.wait_for_title(page)
        self.assertEqual(page.evaluate("wormTest.host.sound.muteGain.gain.value"), 0, "the sound is not muted")
        page.evaluate("document.getElementById('mute').click()")
        self.assertEqual(page.evaluate("wormTest.host.sound.muteGain.gain.value"), 1)

    def test_offline_after_the_first_visit(self):
        site = Site(OPTIONS.site)
        try:
            page = open_page(self.browser, f"{site.address}/{OPTIONS.program}.html?test")
            self.addCleanup(page.close)
            page.evaluate("navigator.serviceWorker.ready.then(() => true)", timeout_seconds=30)
            page.wait_for("navigator.serviceWorker.controller !== null || (location.reload(), false)", 30,
                          "the service worker to control the page")
        finally:
            site.stop()
        page.call("Page.reload")
        time.sleep(0.5)
        page.wait_for("document.readyState === 'complete' && window.wormTest !== undefined", 30, "the offline page")
        page.press("x")
        self.wait_for_title(page)

    def test_a_changed_site_replaces_the_offline_copy(self):
        folder = tempfile.mkdtemp(prefix="changed-site-", dir=OPTIONS.artifacts)
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        shutil.copytree(OPTIONS.site, folder, dirs_exist_ok=True)
        site = Site(folder)
        try:
            page = open_page(self.browser, f"{site.address}/{OPTIONS.program}.html?test")
            self.addCleanup(page.close)
            page.evaluate("navigator.serviceWorker.ready.then(() => true)", timeout_seconds=30)
            first = page.evaluate("caches.keys()")
            self.assertEqual(len(first), 1, first)
            # The site rebuilt with a change: a new page text and so a new version of the worker.
            with open(os.path.join(folder, "index.html"), encoding="utf-8") as stream:
                index = stream.read()
            with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as stream:
                stream.write(index.replace("<main>", "<main><p>A rebuilt site</p>"))
            with open(os.path.join(folder, "service_worker.js"), encoding="utf-8") as stream:
                worker = stream.read()
            with open(os.path.join(folder, "service_worker.js"), "w", encoding="utf-8") as stream:
                stream.write(re.sub(r'const VERSION = "[^"]*"', 'const VERSION = "rebuilt"', worker))
            page.call("Page.reload")
            page.wait_for("window.wormTest !== undefined", 30, "the page again")
            page.wait_for("caches.keys().then(names => names.length === 1 && names[0] === 'worm-site-rebuilt')", 30,
                          "the new copy in place of the old")
        finally:
            site.stop()
        # Offline, the copy is the new site's.
        text = page.evaluate("fetch('index.html').then(answer => answer.text())")
        self.assertIn("A rebuilt site", text)

    def test_esc_in_full_screen(self):
        page = self.open(DESKTOP)
        page.press("x")
        self.wait_for_title(page)
        page.press("x")
        self.wait_for_worm_screen(page)
        self.record_pushed_keys(page)
        page.press("Alt+Enter")
        page.wait_for("document.fullscreenElement !== null", 10, "full screen")
        time.sleep(0.3)
        if page.evaluate("wormTest.escapeLocked"):
            page.press("Esc")
            page.wait_for("pushedNames.includes('Esc')", 5, "Esc to reach the program")
            self.assertTrue(page.evaluate("document.fullscreenElement !== null"))
        else:
            notice = page.evaluate("(() => { const n = document.getElementById('notice');"
                                   " return n.hidden ? null : n.textContent; })()")
            self.assertEqual(notice, page.evaluate("wormTest.texts.escLeaves"))
            # The on-screen Esc gives the program its key.
            page.evaluate("document.querySelector('#keys button[data-key=Esc]').click()")
            self.assertEqual(page.evaluate("pushedNames"), ["Esc"])


class WithoutFullscreen(PageTest):
    NO_FULLSCREEN = ("Object.defineProperty(Document.prototype, 'fullscreenEnabled', {get: () => false});"
                     " delete Element.prototype.requestFullscreen;")

    def test_the_page_fills_the_window_instead(self):
        page = self.open(LAPTOP_125, before_load=self.NO_FULLSCREEN)
        self.assertTrue(page.evaluate("document.getElementById('fullscreen').hidden"))
        page.press("x")
        self.wait_for_title(page)
        windowed = page.evaluate("wormTest.scale")
        page.evaluate("document.getElementById('fill-window').click()")
        stage = box(page, "#stage")
        self.assertEqual([stage["left"], stage["top"], stage["width"], stage["height"]],
                         [0, 0, LAPTOP_125[1], LAPTOP_125[2]])
        self.assertGreaterEqual(page.evaluate("wormTest.scale"), windowed)
        self.assertTrue(page.evaluate("wormTest.running"))
        page.press("Alt+Enter")
        self.assertFalse(page.evaluate("wormTest.filling"))
        self.assertEqual(page.evaluate("wormTest.scale"), windowed)


class BrokenSites(PageTest):
    # (what is done to the site's copy, for the program's files)
    CASES = [("missing .wasm", ".wasm", None), ("damaged .wasm", ".wasm", b"\0asm\1\0\0\0garbage"),
             ("missing .js", ".js", None), ("damaged .js", ".js", b"export default function (")]

    def test_a_program_that_cannot_load_says_so_and_offers_no_start(self):
        for label, suffix, content in self.CASES:
            with self.subTest(case=label):
                folder = tempfile.mkdtemp(prefix="broken-site-", dir=OPTIONS.artifacts)
                shutil.copytree(OPTIONS.site, folder, dirs_exist_ok=True)
                path = os.path.join(folder, OPTIONS.program + suffix)
                os.remove(path)
                if content is not None:
                    with open(path, "wb") as out:
                        out.write(content)
                site = Site(folder)
                try:
                    page = open_page(self.browser, f"{site.address}/{OPTIONS.program}.html?test")
                    page.wait_for("wormTest.failed", 20, "the page to find its program broken")
                    prompt = page.evaluate("document.querySelector('#start-screen .prompt').textContent")
                    self.assertEqual(prompt, NOT_LOADED[OPTIONS.edition])
                    page.press("x")
                    page.evaluate("document.getElementById('start-screen').click()")
                    time.sleep(0.5)
                    self.assertFalse(page.evaluate("wormTest.running || Boolean(wormTest.starting)"))
                    self.assertIsNone(page.evaluate("document.getElementById('start-screen').getAttribute('tabindex')"))
                    page.close()
                finally:
                    site.stop()
                    shutil.rmtree(folder, ignore_errors=True)

    def test_a_page_opened_from_its_file_says_how_to_serve_it(self):
        page = open_page(self.browser, "file://" + os.path.abspath(os.path.join(OPTIONS.site, OPTIONS.program + ".html")),
                         wait_for_hooks=False)
        self.addCleanup(page.close)
        prompt = page.evaluate("document.querySelector('#start-screen .prompt').textContent")
        self.assertIn("scripts/run-web", prompt)
        self.assertNotIn("Failed to fetch", prompt)


def main(argv):
    global OPTIONS
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for option in ("--site", "--program", "--edition", "--wormsim"):
        parser.add_argument(option, required=True)
    parser.add_argument("--artifacts")
    OPTIONS, rest = parser.parse_known_args(argv)
    OPTIONS.site = os.path.abspath(OPTIONS.site)
    OPTIONS.artifacts = os.path.abspath(OPTIONS.artifacts or tempfile.mkdtemp(prefix="web-page-tests-"))
    os.makedirs(OPTIONS.artifacts, exist_ok=True)
    if not os.path.exists(CHROMIUM):
        print(f"SKIP: no chromium at {CHROMIUM}")
        return SKIP_STATUS
    # The browser tests' helpers read their options: the recorder and the golden title screen.
    web_tests.OPTIONS = argparse.Namespace(site=OPTIONS.site, program=OPTIONS.program, wormsim=OPTIONS.wormsim,
                                           artifacts=OPTIONS.artifacts,
                                           golden=os.path.join(SOURCE, "tests", "golden",
                                                               f"title_{OPTIONS.edition}.png"))
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    print(f"artifacts in {OPTIONS.artifacts}")
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
