"""What every page test shares: the page served from a folder on a port of
its own, and a headless Chromium with a profile of its own driven through
its DevTools protocol over a pipe, with real input events and the
accessibility tree a screen reader reads."""

import contextlib
import fcntl
import functools
import http.server
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

PAGE_DIR = os.environ.get('HALFBOTTLE_PAGE_DIR', '')
# The browser itself, not Debian's launcher script, which would not hand it the pipe.
CHROMIUM = os.environ.get('HALFBOTTLE_CHROMIUM', '/usr/lib/chromium/chromium')
# How long one wait for the page may take before the test gives up on it:
# a bound for a hung page, not a measure of speed.
PATIENCE_MS = 30000
SILENCE_S = PATIENCE_MS // 1000 + 15


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json',
                      '.form': 'text/plain; charset=utf-8'}

    def log_message(self, *args):
        pass

    def end_headers(self):
        self.send_header('Cache-Control', 'no-store')
        super().end_headers()


class Server:
    """The folder served on localhost, on a port the system picks."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        self.origin = 'http://localhost:%d' % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class ProtocolError(Exception):
    pass


class Browser:
    """Chromium over --remote-debugging-pipe: commands on fd 3, answers and events on fd 4."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix='halfbottle-chromium-')
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        # Above 4, so that putting the browser's ends at 3 and 4 moves no other.
        to_browser_r, from_browser_w = (self._above_four(fd) for fd in (to_browser_r, from_browser_w))
        args = [CHROMIUM, '--headless=new', '--remote-debugging-pipe', '--user-data-dir=' + self.profile,
                '--no-first-run', '--no-default-browser-check', '--disable-gpu', '--no-sandbox',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--disable-extensions', '--lang=ru', '--window-size=1024,768', '--hide-scrollbars',
                '--font-render-hinting=none', 'about:blank']
        # The browser takes its end of the pipes as fds 3 and 4.
        shell = 'exec "$0" "$@" 3<&%d 4>&%d %d<&- %d>&-' % ((to_browser_r, from_browser_w) * 2)
        self.process = subprocess.Popen(
            ['/bin/bash', '-c', shell] + args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, pass_fds=(to_browser_r, from_browser_w))
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.reader = os.fdopen(self.from_browser, 'rb', buffering=0)
        self.buffer = b''
        self.next_id = 0
        self.events = []
        targets = self.call('Target.getTargets')['targetInfos']
        page = next(t for t in targets if t['type'] == 'page')
        self.session = self.call('Target.attachToTarget', targetId=page['targetId'], flatten=True)['sessionId']
        for domain in ('Page', 'Runtime', 'Network', 'Accessibility', 'DOM'):
            self.send(domain + '.enable')

    @staticmethod
    def _above_four(fd):
        moved = fcntl.fcntl(fd, fcntl.F_DUPFD, 10)
        os.close(fd)
        return moved

    def _read_message(self):
        while b'\0' not in self.buffer:
            # Every wait of the tests' own ends within PATIENCE_MS: a browser
            # silent for longer has hung on something the page never settles.
            if not select.select([self.reader], [], [], SILENCE_S)[0]:
                raise ProtocolError('the browser has said nothing for %d s' % SILENCE_S)
            chunk = self.reader.read(65536)
            if not chunk:
                raise ProtocolError('the browser has gone')
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b'\0', 1)
        return json.loads(message)

    def call(self, method, session=None, **params):
        self.next_id += 1
        message = {'id': self.next_id, 'method': method, 'params': params}
        if session:
            message['sessionId'] = session
        os.write(self.to_browser, json.dumps(message).encode() + b'\0')
        while True:
            answer = self._read_message()
            if answer.get('id') == self.next_id:
                if 'error' in answer:
                    raise ProtocolError('%s: %s' % (method, answer['error']))
                return answer.get('result', {})
            if 'method' in answer:
                self.events.append(answer)

    def send(self, method, **params):
        """A command to the page."""
        return self.call(method, session=self.session, **params)

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page, awaited if a promise."""
        result = self.send('Runtime.evaluate', expression=expression, awaitPromise=True, returnByValue=True)
        if 'exceptionDetails' in result:
            raise ProtocolError('%s: %s' % (expression, result['exceptionDetails']))
        return result['result'].get('value')

    def wait_for(self, condition):
        """Waits, frame by frame, until a JavaScript condition holds."""
        ok = self.evaluate('''new Promise(resolve => {
            const start = performance.now();
            const look = () => {
                let met = false;
                try { met = !!(%s); } catch (e) {}
                if (met) resolve(true);
                else if (performance.now() - start > %d) resolve(false);
                else requestAnimationFrame(look);
            };
            look();
        })''' % (condition, PATIENCE_MS))
        if not ok:
            raise AssertionError('the page never came to: ' + condition)

    def close(self):
        try:
            self.call('Browser.close')
        except (ProtocolError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.reader.close()
        os.close(self.to_browser)
        shutil.rmtree(self.profile, ignore_errors=True)


# The program waits for input with nothing of the user's left to hand it.
IDLE = ('typeof Page == "object" && Page.wake && !Page.queue.length && !Page.delivering '
        '&& !document.querySelector(".button.pressed")')
# ... or has ended.
SETTLED = '(%s) || document.documentElement.dataset.exitStatus !== undefined' % IDLE

KEYS = {
    'Tab': ('Tab', 9, ''), 'Enter': ('Enter', 13, '\r'), 'Escape': ('Escape', 27, ''),
    ' ': ('Space', 32, ' '), 'ArrowLeft': ('ArrowLeft', 37, ''), 'ArrowUp': ('ArrowUp', 38, ''),
    'ArrowRight': ('ArrowRight', 39, ''), 'ArrowDown': ('ArrowDown', 40, ''),
    # The Russian layout's letters on their keys.
    'в': ('KeyD', 68, 'в'), 'п': ('KeyG', 71, 'п'),
}


class PageTest(unittest.TestCase):
    """A test class with a browser and a server of its own for all its cases."""

    folder = None  # a folder other than the built page's

    @classmethod
    def setUpClass(cls):
        if not PAGE_DIR or not os.path.isfile(os.path.join(PAGE_DIR, 'index.html')):
            raise unittest.SkipTest('HALFBOTTLE_PAGE_DIR names no built page')
        cls.server = Server(cls.folder or PAGE_DIR)
        cls.browser = Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()

    # The page, opened afresh and waiting for input.
    def open(self, path='/', wait=IDLE):
        self.browser.send('Page.navigate', url=self.server.origin + path)
        self.browser.wait_for('document.readyState == "complete"')
        if wait:
            self.browser.wait_for(wait)

    def idle(self):
        self.browser.wait_for(IDLE)

    @contextlib.contextmanager
    def program_held(self, path='/'):
        """The page opened with the program's code held back until the block
        ends: meanwhile it shows what its own markup draws. Then the program
        is let in, and waits for input."""
        # Past the service worker an earlier load may have registered, which
        # would fetch the program out of reach.
        self.browser.send('Network.setBypassServiceWorker', bypass=True)
        self.browser.send('Fetch.enable', patterns=[{'urlPattern': '*halfbottle.wasm'}])
        try:
            self.browser.events.clear()
            self.browser.send('Page.navigate', url=self.server.origin + path)
            paused = self.wait_event('Fetch.requestPaused')
            self.browser.wait_for('document.readyState != "loading"')
            yield
            self.browser.send('Fetch.continueRequest', requestId=paused['params']['requestId'])
        finally:
            self.browser.send('Fetch.disable')
            self.browser.send('Network.setBypassServiceWorker', bypass=False)
        self.browser.wait_for(SETTLED)

    def wait_event(self, method):
        for _ in range(PATIENCE_MS // 20):
            for event in self.browser.events:
                if event.get('method') == method:
                    self.browser.events.remove(event)
                    return event
            self.browser.evaluate('new Promise(r => setTimeout(r, 20))')
        raise AssertionError('no ' + method)

    def rect(self, selector):
        rect = self.browser.evaluate('''(() => {
            const node = document.querySelector(%s);
            if (!node) return null;
            node.scrollIntoView({block: "nearest", inline: "nearest"});
            const r = node.getBoundingClientRect();
            return [r.left, r.top, r.width, r.height];
        })()''' % json.dumps(selector))
        self.assertIsNotNone(rect, 'nothing on the page is ' + selector)
        return rect

    def click(self, selector, settle=True):
        left, top, width, height = self.rect(selector)
        x, y = left + width / 2, top + height / 2
        self.browser.send('Input.dispatchMouseEvent', type='mouseMoved', x=x, y=y)
        self.browser.send('Input.dispatchMouseEvent', type='mousePressed', x=x, y=y, button='left', clickCount=1)
        self.browser.send('Input.dispatchMouseEvent', type='mouseReleased', x=x, y=y, button='left', clickCount=1)
        if settle:
            self.idle()

    def key(self, name, alt=False, shift=False, settle=True):
        code, virtual, text = KEYS[name]
        modifiers = (1 if alt else 0) | (8 if shift else 0)
        down = dict(type='keyDown' if text else 'rawKeyDown', key=name, code=code,
                    windowsVirtualKeyCode=virtual, modifiers=modifiers)
        if text:
            down['text'] = down['unmodifiedText'] = text
        self.browser.send('Input.dispatchKeyEvent', **down)
        self.browser.send('Input.dispatchKeyEvent', type='keyUp', key=name, code=code,
                          windowsVirtualKeyCode=virtual, modifiers=modifiers)
        if settle:
            self.idle()

    def ax_nodes(self):
        """The accessibility tree as a screen reader has it: nodes not ignored, by role."""
        nodes = self.browser.send('Accessibility.getFullAXTree')['nodes']
        found = []
        for node in nodes:
            if node.get('ignored'):
                continue
            properties = {p['name']: p['value'].get('value') for p in node.get('properties', [])}
            found.append({
                'role': node.get('role', {}).get('value'),
                'name': node.get('name', {}).get('value', ''),
                'description': node.get('description', {}).get('value', ''),
                'properties': properties,
                'node': node,
            })
        return found

    def ax(self, role, name=None):
        return [n for n in self.ax_nodes() if n['role'] == role and (name is None or n['name'] == name)]


def main():
    unittest.main(module='__main__', verbosity=2)


if __name__ == '__main__':
    sys.exit('a module for the page tests')
