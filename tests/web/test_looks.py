"""The page under the desktop's preferences as the browser reports them:
light and dark schemes, forced colours, 200 % zoom and a 360 px wide phone.
In each, no text is clipped, every control can be reached and used, a whole
run ends with the box beside the verdict, and the dark scheme's texts read
4.5:1; the screenshots are kept in the build's screenshots/ to look at."""

import base64
import io
import os

import PIL.Image

import browser

SCREENSHOTS = os.environ.get('HALFBOTTLE_SCREENSHOTS') or os.path.join(
    os.path.dirname(os.path.abspath(browser.PAGE_DIR or '.')), 'screenshots')

# name: (media features, viewport width, height, device scale, mobile)
CONDITIONS = {
    'light': ([], 1024, 768, 1, False),
    'dark': ([{'name': 'prefers-color-scheme', 'value': 'dark'}], 1024, 768, 1, False),
    'forced-colours': ([{'name': 'forced-colors', 'value': 'active'}], 1024, 768, 1, False),
    # The browser zoomed to 200 %: half as many CSS pixels, each two device pixels.
    'zoom-200': ([], 512, 384, 2, False),
    'phone-360': ([], 360, 740, 2, False),
}

TEXTS = '#screen .label, #screen .panel, #screen .button, #screen .item, #screen .caption, dialog.box .message'

MEASURE = '''(() => {
    const clipped = [...document.querySelectorAll(%r)].filter(n =>
        n.scrollWidth > n.clientWidth + 1 || n.scrollHeight > n.clientHeight + 1).map(n => n.textContent);
    const parse = c => (c.match(/[\\d.]+/g) || []).map(Number);
    const luminance = ([r, g, b]) => {
        const f = v => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
        return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
    };
    const face = n => {
        for (; n; n = n.parentElement) {
            const c = parse(getComputedStyle(n).backgroundColor);
            if (c.length == 3 || c[3] > 0) return c.slice(0, 3);
        }
        return [255, 255, 255];
    };
    const contrasts = [...document.querySelectorAll(%r)].filter(n => n.textContent.trim()).map(n => {
        const a = luminance(parse(getComputedStyle(n).color)), b = luminance(face(n));
        return [n.textContent, (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05)];
    });
    const coloured = [...document.querySelectorAll("#screen *")].filter(n =>
        n.style && (n.style.color || n.style.backgroundColor)).length;
    return {clipped, contrasts, coloured};
})()''' % (TEXTS, TEXTS)

ROWS = 'document.querySelectorAll("#screen .group")'

# The colours the program gave each element of its window, in document order.
COLOURS = '''[...document.querySelectorAll("#screen .window:not(.snapshot), #screen .window:not(.snapshot) *")]
    .map(node => [node.style.color, node.style.backgroundColor])'''

# The window's place on the page and its size.
WINDOW_RECT = '''(() => {
    const r = document.querySelector("#screen .window").getBoundingClientRect();
    return [r.left + scrollX, r.top + scrollY, r.width, r.height].map(Math.round);
})()'''


class Looks(browser.PageTest):
    def emulate(self, name, conditions=CONDITIONS):
        features, width, height, scale, mobile = conditions[name]
        self.browser.send('Emulation.setEmulatedMedia', features=features)
        self.browser.send('Emulation.setDeviceMetricsOverride', width=width, height=height,
                          deviceScaleFactor=scale, mobile=mobile)

    def screenshot(self, name):
        os.makedirs(SCREENSHOTS, exist_ok=True)
        shot = self.browser.send('Page.captureScreenshot', format='png')
        with open(os.path.join(SCREENSHOTS, name + '.png'), 'wb') as out:
            out.write(base64.b64decode(shot['data']))

    def reach_and_click(self, expression):
        """Scrolls the control into view as a user would, and clicks it there."""
        rect = self.browser.evaluate('''(() => {
            const node = %s;
            node.scrollIntoView({block: "nearest", inline: "nearest"});
            const r = node.getBoundingClientRect();
            return [r.left, r.top, r.right, r.bottom, innerWidth, innerHeight];
        })()''' % expression)
        left, top, right, bottom, width, height = rect
        self.assertTrue(left >= 0 and top >= 0 and right <= width + 0.5 and bottom <= height + 0.5,
                        '%s is out of reach at %s' % (expression, rect))
        x, y = (left + right) / 2, (top + bottom) / 2
        for kind in ('mousePressed', 'mouseReleased'):
            self.browser.send('Input.dispatchMouseEvent', type=kind, x=x, y=y, button='left', clickCount=1)
        self.idle()

    def test_every_condition(self):
        for name in CONDITIONS:
            with self.subTest(condition=name):
                self.emulate(name)
                self.open()
                self.screenshot(name)
                looks = self.browser.evaluate(MEASURE)
                self.assertEqual(looks['clipped'], [])
                if name == 'dark':
                    for text, ratio in looks['contrasts']:
                        self.assertGreaterEqual(ratio, 4.5, text)
                if name == 'forced-colours':
                    self.assertEqual(looks['coloured'], 0)
                # A whole run, each item scrolled to as a user would.
                for row in range(4):
                    self.reach_and_click('%s[%d].querySelectorAll(".item")[%d]' % (ROWS, row, row))
                box = self.browser.evaluate('''(() => {
                    const box = document.querySelector("dialog.box"), panel = document.querySelector("#screen .panel");
                    panel.scrollIntoView({block: "nearest", inline: "nearest"});
                    const b = box.getBoundingClientRect(), p = panel.getBoundingClientRect();
                    return {inside: b.left >= 0 && b.top >= 0 && b.right <= innerWidth && b.bottom <= innerHeight,
                            apart: b.right <= p.left || p.right <= b.left || b.bottom <= p.top || p.bottom <= b.top,
                            verdict: panel.textContent};
                })()''')
                self.assertEqual(box, {'inside': True, 'apart': True, 'verdict': 'Вы реалист'})
                self.assertEqual(self.browser.evaluate(MEASURE)['clipped'], [])
                self.screenshot(name + '-box')
                self.key('Enter')
                self.assertEqual(self.browser.evaluate('document.querySelector("#screen .panel").textContent'), '10')
                self.reach_and_click('[...document.querySelectorAll("#screen .button")].find(b => b.textContent == "Поторить")')


    def test_the_window_drawn_ahead_is_the_program_s_window(self):
        # What the page paints before the program is up, and what the
        # program then shows in its place: one picture, at one place, in
        # every condition and in a viewport that moves the window inside.
        conditions = dict(CONDITIONS, **{'viewport-700x450': ([], 700, 450, 1, False)})
        for name in conditions:
            with self.subTest(condition=name):
                self.emulate(name, conditions)
                with self.program_held():
                    self.assertTrue(self.browser.evaluate('!!document.querySelector("#screen > .window.snapshot")'))
                    ahead = self.window_rect(), self.pixels()
                # The program's first stop has the focus; the picture has none.
                self.browser.evaluate('document.activeElement.blur()')
                shown = self.window_rect(), self.pixels()
                self.assertEqual(ahead[0], shown[0])
                # Layers composited apart may round a shade by one.
                differing = sum(max(abs(x - y) for x, y in zip(a, b)) > 2
                                for a, b in zip(ahead[1].getdata(), shown[1].getdata()))
                if differing:
                    ahead[1].save(os.path.join(SCREENSHOTS, name + '-drawn-ahead.png'))
                    shown[1].save(os.path.join(SCREENSHOTS, name + '-shown.png'))
                self.assertEqual(differing, 0, 'pixels that differ')

    def test_a_scheme_changed_while_the_window_is_open(self):
        # The desktop's scheme switched under the running program: the window
        # takes the colours it would have had if opened so, and keeps the answers.
        opened = {}
        for name in ('light', 'dark', 'forced-colours'):
            self.emulate(name)
            self.open()
            opened[name] = self.browser.evaluate(COLOURS)
        self.emulate('light')
        self.open()
        self.click('#screen .group .item:nth-of-type(2)')
        for name in ('dark', 'forced-colours', 'light'):
            with self.subTest(changed_to=name):
                self.browser.evaluate('''window.schemeChanged = false;
                    for (const query of ["(prefers-color-scheme: dark)", "(forced-colors: active)"])
                        matchMedia(query).addEventListener("change", () => { window.schemeChanged = true; }, {once: true});''')
                self.emulate(name)
                self.browser.wait_for('window.schemeChanged && ' + browser.IDLE)
                self.assertEqual(self.browser.evaluate(COLOURS), opened[name])
                self.assertEqual(self.browser.evaluate(
                    '[...document.querySelectorAll("#screen .group")[0].querySelectorAll("input")].findIndex(i => i.checked)'), 1)
                looks = self.browser.evaluate(MEASURE)
                if name == 'dark':
                    for text, ratio in looks['contrasts']:
                        self.assertGreaterEqual(ratio, 4.5, text)
                if name == 'forced-colours':
                    self.assertEqual(looks['coloured'], 0)

    def pixels(self):
        shot = self.browser.send('Page.captureScreenshot', format='png')
        return PIL.Image.open(io.BytesIO(base64.b64decode(shot['data']))).convert('RGB')

    def test_window_kept_inside_a_viewport_that_shrinks(self):
        self.emulate('light')
        self.open()
        placed = self.window_rect()
        self.assertEqual(placed[:2], [251, 146])  # the form's place, inside 1024 x 768
        # A window wider than the viewport is narrowed to it; its client area scrolls.
        for width, height, expected in ((600, 500, [100, 86, 500, 414]), (400, 300, [0, 0, 400, 414])):
            with self.subTest(viewport=(width, height)):
                self.browser.send('Emulation.setDeviceMetricsOverride', width=width, height=height,
                                  deviceScaleFactor=1, mobile=False)
                self.browser.wait_for('window.innerWidth == %d' % width)
                # The browser tells the page of the resize on its next frame.
                self.browser.evaluate('new Promise(done => requestAnimationFrame(() => done()))')
                self.idle()
                self.assertEqual(self.window_rect(), expected)

    def window_rect(self):
        return self.browser.evaluate(WINDOW_RECT)


if __name__ == '__main__':
    browser.main()
