"""The page as a screen reader and the browser see it: the accessibility
tree of the window, a form description that does not load, input before the
program is ready, the page without JavaScript or without the program, the
requests the page makes and what it keeps, and the page opening offline once
opened, installable with the program's icon."""

import os
import shutil
import tempfile
import time

import browser

SCALE = '1 — Уверен, 5 — Не уверен'


class Page(browser.PageTest):
    def test_accessibility_tree(self):
        self.open()
        window = self.ax('region', 'Проверь себя!')
        self.assertEqual(len(window), 1)
        self.assertIn('Перед вами бутылка', window[0]['description'])
        rows = self.ax('radiogroup')
        self.assertEqual([r['name'] for r in rows],
                         ['Наполовину пустая', 'Наполовину полная', 'Зависит от содержимого', 'Без разницы'])
        for row in rows:
            self.assertEqual(row['description'], SCALE)
        radios = self.ax('radio')
        self.assertEqual([r['name'] for r in radios], ['1', '2', '3', '4', '5'] * 4)
        self.assertEqual([bool(r['properties'].get('disabled')) for r in radios], [False] * 5 + [True] * 15)
        for radio in radios:
            self.assertEqual(radio['description'], SCALE)
            self.assertEqual(radio['properties'].get('checked'), 'false')
        exit_button = self.ax('button', 'Выход')
        self.assertEqual(len(exit_button), 1)
        # The protocol spells the shortcut's UTF-8 as Latin-1.
        shortcut = exit_button[0]['properties'].get('keyshortcuts')
        self.assertEqual(shortcut.encode('latin-1').decode('utf-8'), 'Alt+В')
        self.assertEqual(len(self.ax('button', 'Поторить')), 1)
        self.assertEqual(len(self.ax('status')), 1)
        # A choice is heard as a checked item; the verdict is said with the window and its box.
        self.click('#screen .group input', settle=True)
        first = self.ax('radio')[0]
        self.assertEqual(first['properties'].get('checked'), 'true')

    # What a user sees of the run: each row's choice, which rows are open,
    # the verdict, and whether the program has ended.
    STATE = '''(() => {
        const rows = [...document.querySelectorAll("#screen .window:not(.snapshot) .group")];
        return [rows.map(row => [...row.querySelectorAll("input")].findIndex(i => i.checked)),
                rows.map(row => !row.disabled),
                (document.querySelector("#screen .window:not(.snapshot) .panel") || {}).textContent,
                !document.getElementById("ended").hidden];
    })()'''

    def test_input_before_the_program_is_ready_is_taken_when_it_is(self):
        # While the program loads, the page shows the window drawn ahead: a
        # picture that nothing can focus and no screen reader reads. A click
        # or a key on it is done on the program's window once that is up,
        # with the same result as when done on the window itself.
        third = '#screen .window%s .group .item:nth-of-type(3)'
        cases = {
            'a rating, then an arrow': lambda held: (self.click(third % held, settle=False),
                                                     self.key('ArrowRight', settle=False)),
            'Alt+В': lambda held: self.key('в', alt=True, settle=False),
            # From "Выход" past "Поторить" and out of the window, back in at the first row.
            'Tab three times, then Space': lambda held: [self.key(key, settle=False) for key in ('Tab', 'Tab', 'Tab', ' ')],
        }
        for name, actions in cases.items():
            with self.subTest(name):
                self.open()
                untouched = self.browser.evaluate(self.STATE)
                actions(':not(.snapshot)')
                self.browser.wait_for(browser.SETTLED)
                expected = self.browser.evaluate(self.STATE)
                self.assertNotEqual(expected, untouched)
                with self.program_held():
                    picture = self.browser.evaluate('''(() => {
                        const win = document.querySelector("#screen > .window");
                        return win && [win.matches(".snapshot[inert][aria-hidden=true]"), !!win.querySelector("[id], [tabindex]"),
                                       win.querySelectorAll(".group").length, win.querySelector(".caption").textContent];
                    })()''')
                    self.assertEqual(picture, [True, False, 4, 'Проверь себя!'])
                    self.assertEqual([n for n in self.ax_nodes() if n['role'] in ('radio', 'button', 'radiogroup')], [])
                    actions('.snapshot')
                self.assertEqual(self.browser.evaluate('document.querySelectorAll("#screen > .snapshot").length'), 0)
                self.assertEqual(self.browser.evaluate(self.STATE), expected)

    def test_requests_stay_on_the_page_s_origin_and_nothing_is_kept_but_its_files(self):
        self.browser.events.clear()
        self.open()
        self.browser.wait_for('navigator.serviceWorker.controller || true')
        self.browser.evaluate('navigator.serviceWorker.ready')
        self.click('#screen .group input')
        urls = [e['params']['request']['url'] for e in self.browser.events
                if e.get('method') == 'Network.requestWillBeSent']
        self.assertTrue(urls)
        for url in urls:
            self.assertTrue(url.startswith(self.server.origin + '/'), url)
        kept = self.browser.evaluate('''(async () => {
            const files = [];
            for (const name of await caches.keys())
                for (const request of await (await caches.open(name)).keys())
                    files.push(name + " " + new URL(request.url).pathname);
            const databases = indexedDB.databases ? (await indexedDB.databases()).length : 0;
            return {files: files.sort(), local: localStorage.length, session: sessionStorage.length,
                    cookie: document.cookie, databases};
        })()''')
        self.assertEqual((kept['local'], kept['session'], kept['cookie'], kept['databases']), (0, 0, '', 0))
        pages = set(os.listdir(browser.PAGE_DIR)) - {'sw.js'}
        for entry in kept['files']:
            name, path = entry.split(' ', 1)
            self.assertEqual(name, 'halfbottle')
            self.assertTrue(path == '/' or path[1:] in pages, entry)

    def test_works_offline_once_opened_and_can_be_installed(self):
        # Named to run last: it takes the server away.
        self.open()
        self.browser.evaluate('navigator.serviceWorker.ready')
        self.browser.wait_for('navigator.serviceWorker.controller')
        manifest = self.browser.send('Page.getAppManifest')
        self.assertFalse(manifest.get('errors'), manifest.get('errors'))
        self.assertIn('"icon-512.png"', manifest['data'])
        errors = self.browser.send('Page.getInstallabilityErrors')['installabilityErrors']
        self.assertEqual(errors, [])
        self.server.close()
        self.open()
        self.click('#screen .group input')
        self.assertEqual(self.browser.evaluate('document.querySelectorAll("#screen input:checked").length'), 1)

    def test_the_page_shows_where_the_description_fails(self):
        # The page published with a description that does not load, from a folder and an origin of its own.
        folder = tempfile.mkdtemp(prefix='halfbottle-page-')
        shutil.copytree(browser.PAGE_DIR, folder, dirs_exist_ok=True)
        server = browser.Server(folder)
        try:
            self.show_failures(folder, server.origin)
        finally:
            server.close()
            shutil.rmtree(folder, ignore_errors=True)

    def test_without_javascript_the_page_says_what_it_needs(self):
        # No window that cannot be used: the one drawn ahead is not shown.
        self.browser.send('Emulation.setScriptExecutionDisabled', value=True)
        try:
            self.browser.send('Page.navigate', url=self.server.origin + '/')
            # Polled from here: the page runs no callback of a wait, not even the protocol's.
            for _ in range(browser.PATIENCE_MS // 20):
                if self.browser.evaluate('document.readyState') == 'complete':
                    break
                time.sleep(0.02)
            shown = self.browser.evaluate('''[getComputedStyle(document.querySelector("#screen > .snapshot")).display,
                                              document.body.innerText.trim()]''')
        finally:
            self.browser.send('Emulation.setScriptExecutionDisabled', value=False)
        self.assertEqual(shown, ['none', 'Для теста нужен JavaScript: включите его в браузере и откройте страницу снова.'])

    def show_failures(self, folder, origin):
        form = os.path.join(folder, 'Unit1.form')
        with open(form, encoding='utf-8') as source:
            text = source.read()
        cases = [
            (text.replace("    Caption = 'Уверен'", "    Captoin = 'Уверен'"),
             "resources/Unit1.form:39:5: unknown property 'Captoin' of TLabel 'Label2'"),
            (text.replace('Items.Strings = (', 'Items.Strings = ((', 1), 'resources/Unit1.form:'),
            (None, 'resources/Unit1.form:1:1: cannot read the form description: HTTP 404'),
            # The program itself not there: the window drawn ahead goes too.
            ('halfbottle.wasm', 'failed to asynchronously prepare wasm'),
            ('halfbottle.js', 'halfbottle.js: the program could not be loaded'),
        ]
        for broken, expected in cases:
            with self.subTest(expected=expected):
                if broken is None:
                    os.remove(form)
                elif broken.startswith('halfbottle.'):
                    os.remove(os.path.join(folder, broken))
                else:
                    with open(form, 'w', encoding='utf-8') as out:
                        out.write(broken)
                self.browser.send('Page.navigate', url=origin + '/')
                self.browser.wait_for('!document.getElementById("failure").hidden')
                shown = self.browser.evaluate('document.getElementById("failure-text").textContent')
                self.assertIn(expected, shown)
                self.assertEqual(self.browser.evaluate(
                    'document.querySelectorAll("#screen .window:not([hidden])").length'), 0)
                self.assertTrue(self.ax('alert'))


if __name__ == '__main__':
    browser.main()
