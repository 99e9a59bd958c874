#!/usr/bin/python3
"""Writes the page with its window drawn ahead: the program's window as the
program itself shows it in headless Chromium, put into the page's #screen,
so that a browser paints the window from the page's own markup while the
program is still loading, as a page written by hand is painted.

The copy is a picture only: inert and hidden from assistive technology, no
ids, no names, no tab stops. The program takes its place when it shows its
own window, and takes whatever the user did on it meanwhile. Its colours are
those of the light scheme, with the dark scheme's in a media rule of their
own; its place is the form's, kept inside the viewport as the program keeps
it (left = max(0, min(left, viewport - width)), and so for the top); the
control the program puts the focus on is marked, so that the page scrolls
the picture to it as the browser will scroll the window.

    page_snapshot.py --template resources/web/index.html --page build-web/page --output build-web/page/index.html
"""

import argparse
import json
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
import browser  # noqa: E402

# Where the template takes the drawn-ahead window.
PLACEHOLDER = '<div id="screen"></div>'

# Every element of the shown window, in document order, with the colours the program gave it.
COLOURS = '''(() => {
    const win = document.querySelector("#screen > .window:not([hidden])");
    return [win, ...win.querySelectorAll("*")].map(node => [node.style.color, node.style.backgroundColor]);
})()'''

# The window as a picture: the light scheme's colours inline, the dark
# scheme's by a class each where they differ.
PICTURE = '''((dark) => {
    const win = document.querySelector("#screen > .window:not([hidden])");
    const copy = win.cloneNode(true);
    const nodes = [copy, ...copy.querySelectorAll("*")];
    const focused = [win, ...win.querySelectorAll("*")].indexOf(document.activeElement);
    if (focused >= 0) nodes[focused].classList.add("focused");
    const rules = [];
    nodes.forEach((node, i) => {
        if (node.style && dark.length === nodes.length) {
            const [color, background] = dark[i];
            if (color !== node.style.color || background !== node.style.backgroundColor) {
                node.classList.add("dark-" + i);
                rules.push(".snapshot .dark-" + i + ", .snapshot.dark-" + i + " { color: " + (color || "inherit") +
                           " !important; background-color: " + (background || "transparent") + " !important; }");
            }
        }
        for (const name of [...node.getAttributeNames()]) {
            if (name === "id" || name === "name" || name === "for" || name === "tabindex" || name.startsWith("aria-"))
                node.removeAttribute(name);
        }
        if (node.tagName === "IMG" && node.getAttribute("src"))
            node.setAttribute("src", new URL(node.src).pathname.replace(/^\\//, ""));
    });
    copy.classList.add("snapshot");
    copy.setAttribute("inert", "");
    copy.setAttribute("aria-hidden", "true");
    const [left, top, width, height] = ["left", "top", "width", "height"].map(side => parseInt(win.style[side]));
    copy.style.left = "max(0px, min(" + left + "px, 100% - " + width + "px))";
    copy.style.top = "max(0px, min(" + top + "px, 100vh - " + height + "px))";
    return [copy.outerHTML, rules];
})'''


def snapshot(folder):
    """The window's markup and the dark scheme's rules, from the page served from folder."""
    server = browser.Server(folder)
    chromium = browser.Browser()
    try:
        # Wide enough that the window stands at the form's own place.
        chromium.send('Emulation.setDeviceMetricsOverride', width=1280, height=1024, deviceScaleFactor=1, mobile=False)
        chromium.send('Page.navigate', url=server.origin + '/index.html')
        chromium.wait_for(browser.IDLE + ' && document.querySelector("#screen > .window:not([hidden])")')

        def scheme(value):
            # Waited for until the program has seen the change and shown its colours.
            chromium.evaluate('''window.schemeChanged = false;
                matchMedia("(prefers-color-scheme: dark)").addEventListener("change",
                    () => { window.schemeChanged = true; }, {once: true})''')
            chromium.send('Emulation.setEmulatedMedia', features=[{'name': 'prefers-color-scheme', 'value': value}])
            chromium.wait_for('window.schemeChanged && ' + browser.IDLE)

        scheme('dark')
        dark = chromium.evaluate(COLOURS)
        scheme('light')
        return chromium.evaluate(PICTURE + '(' + json.dumps(dark) + ')')
    finally:
        chromium.close()
        server.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--template', required=True, help='the page without its window')
    parser.add_argument('--page', required=True, help='the folder with the program and its files')
    parser.add_argument('--output', required=True, help='the page to write')
    args = parser.parse_args()

    with open(args.template, encoding='utf-8') as file:
        template = file.read()
    if template.count(PLACEHOLDER) != 1:
        sys.exit('%s: expected one %s to put the window in' % (args.template, PLACEHOLDER))
    folder = tempfile.mkdtemp(prefix='halfbottle-snapshot-')
    try:
        for name in os.listdir(args.page):
            if os.path.isfile(os.path.join(args.page, name)) and name != 'index.html':
                shutil.copy(os.path.join(args.page, name), folder)
        shutil.copy(args.template, os.path.join(folder, 'index.html'))
        markup, rules = snapshot(folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    style = '<style>\n@media (prefers-color-scheme: dark) {\n%s\n}\n</style>\n' % '\n'.join(rules) if rules else ''
    page = template.replace(PLACEHOLDER, '<div id="screen">' + markup + '</div>')
    page = page.replace('</head>', style + '</head>', 1)
    with open(args.output + '.part', 'w', encoding='utf-8') as file:
        file.write(page)
    os.replace(args.output + '.part', args.output)


if __name__ == '__main__':
    main()
