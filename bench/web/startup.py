#!/usr/bin/python3
"""The page's start against a page written by hand that draws the same
window (bare_window.html), in one headless Chromium, loaded in turn, each
load in a fresh browser context with the cache off.

For each load: the first contentful paint (the program's page paints the
window drawn ahead in its markup, so this is the whole window's); the time
the window is ready for input (the program: its message loop first waiting
for the page's next event; the hand-written page: its first paint, as its
controls work once shown); the bytes the page loaded, gzipped; and the
resident memory of the page's renderer process once ready. Prints the
medians as a table.

    bench/web/startup.py build-web/page [--runs 15]
"""

import argparse
import gzip
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'web'))
import browser  # noqa: E402

PATIENCE = browser.PATIENCE_MS


def renderer_pids(chromium):
    return {p['id'] for p in chromium.call('SystemInfo.getProcessInfo')['processInfo'] if p['type'] == 'renderer'}


def resident_kib(pid):
    try:
        with open('/proc/%d/smaps_rollup' % pid) as rollup:
            for line in rollup:
                if line.startswith('Pss:'):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def load(chromium, url, ready, folder, look=None):
    """One load in a context of its own: (paint ms, ready ms, gzip bytes, renderer PSS KiB)."""
    before = renderer_pids(chromium)
    context = chromium.call('Target.createBrowserContext')['browserContextId']
    target = chromium.call('Target.createTarget', url='about:blank', browserContextId=context)['targetId']
    session = chromium.call('Target.attachToTarget', targetId=target, flatten=True)['sessionId']
    chromium.session = session
    for domain in ('Page', 'Network', 'Runtime'):
        chromium.send(domain + '.enable')
    chromium.send('Network.setCacheDisabled', cacheDisabled=True)
    chromium.events.clear()
    chromium.send('Page.navigate', url=url)
    chromium.wait_for(ready)
    paint, ready_at = chromium.evaluate('''new Promise(resolve => {
        const look = () => {
            const paint = performance.getEntriesByName("first-contentful-paint")[0];
            const mark = performance.getEntriesByName("halfbottle-ready")[0];
            if (paint) resolve([paint.startTime, mark ? mark.startTime : paint.startTime]);
            else requestAnimationFrame(look);
        };
        look();
    })''')
    loaded = set()
    for event in chromium.events:
        if event.get('method') == 'Network.requestWillBeSent' and event.get('sessionId') == session:
            path = event['params']['request']['url'].split('/', 3)[3].split('?')[0]
            loaded.add(path or 'index.html')
    size = 0
    # What the server does not have (a browser's own ask for favicon.ico) is not loaded.
    loaded = {path for path in loaded if os.path.isfile(os.path.join(folder, path))}
    for path in loaded:
        with open(os.path.join(folder, path), 'rb') as file:
            size += len(gzip.compress(file.read(), 9))
    if look:
        print(chromium.evaluate(look))
    new = renderer_pids(chromium) - before
    memory = sum(resident_kib(pid) for pid in new)
    chromium.call('Target.disposeBrowserContext', browserContextId=context)
    return paint, ready_at, size, memory, sorted(loaded)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('page', help='the built page\'s folder (build-web/page)')
    parser.add_argument('--runs', type=int, default=15)
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix='halfbottle-bench-')
    try:
        shutil.copytree(args.page, folder, dirs_exist_ok=True)
        shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'bare_window.html'), folder)
        server = browser.Server(folder)
        chromium = browser.Browser()
        results = {'program': [], 'hand-written page': []}
        files = {}
        try:
            for _ in range(args.runs):
                for name, path, ready in (
                        ('program', '/index.html', browser.IDLE),
                        ('hand-written page', '/bare_window.html', 'document.readyState == "complete"')):
                    *figures, loaded = load(chromium, server.origin + path, ready, folder)
                    results[name].append(figures)
                    files[name] = loaded
        finally:
            chromium.close()
            server.close()
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    medians = {name: [statistics.median(run[i] for run in runs) for i in range(4)] for name, runs in results.items()}
    program, hand = medians['program'], medians['hand-written page']
    print('%d loads of each, alternating, cache off, one fresh context each' % args.runs)
    print('| | first paint | ready for input | gzip | renderer PSS |')
    print('|---|---|---|---|---|')
    for name, (paint, ready, size, memory) in medians.items():
        print('| %s | %.1f ms | %.1f ms | %.1f KB | %.1f MiB |' % (name, paint, ready, size / 1000, memory / 1024))
    print('| program / hand page | %.2fx | %.2fx the hand page\'s first paint, %.2fx the program\'s | %.1fx | %.2fx |' % (
        program[0] / hand[0], program[1] / hand[0], program[1] / program[0], program[2] / hand[2], program[3] / hand[3]))
    for name, loaded in files.items():
        print('%s loads: %s' % (name, ' '.join(loaded)))


if __name__ == '__main__':
    main()
