"""Whole runs of the test on the page, by mouse and by keyboard, through
Chromium's real input: the band edges, a changed answer, the box over the
verdict with nothing behind it taking input, the repeat, Alt+В, the close box,
and the page's note once the program has ended."""

import browser

ROWS = 'document.querySelectorAll("#screen .group")'
BOX = 'document.querySelector("dialog.box")'
PANEL = 'document.querySelector("#screen .panel")'


def item(row, index):
    return '%s[%d].querySelectorAll("input")[%d]' % (ROWS, row, index)


def button(text):
    return '[...document.querySelectorAll("#screen .button")].find(b => b.textContent == %r)' % text


WINDOW_CLOSE = 'document.querySelector("#screen .closebox")'
BOX_CLOSE = BOX + '.querySelector(".closebox")'
OK = BOX + '.querySelector(".ok")'


class WholeRuns(browser.PageTest):
    def state(self):
        """What the window shows: each row's (enabled, chosen rating), the panel, whether the box is up."""
        return self.browser.evaluate('''(() => ({
            rows: [...%s].map(row => [!row.disabled,
                [...row.querySelectorAll("input")].findIndex(input => input.checked) + 1]),
            panel: %s?.textContent,
            box: !!(%s && %s.open),
            window: !!document.querySelector("#screen .window:not([hidden])"),
        }))()''' % (ROWS, PANEL, BOX, BOX))

    def assert_fresh(self):
        self.assertEqual(self.state(), {'rows': [[True, 0], [False, 0], [False, 0], [False, 0]],
                                        'panel': '', 'box': False, 'window': True})

    def click_expression(self, expression, settle=True):
        left, top, width, height = self.browser.evaluate('''(() => {
            const node = %s;
            node.scrollIntoView({block: "nearest", inline: "nearest"});
            const r = node.getBoundingClientRect();
            return [r.left, r.top, r.width, r.height];
        })()''' % expression)
        x, y = left + width / 2, top + height / 2
        for kind in ('mouseMoved', 'mousePressed', 'mouseReleased'):
            extra = {} if kind == 'mouseMoved' else {'button': 'left', 'clickCount': 1}
            self.browser.send('Input.dispatchMouseEvent', type=kind, x=x, y=y, **extra)
        if settle:
            self.idle()

    def focused(self):
        return self.browser.evaluate('''(() => {
            const a = document.activeElement;
            if (a.type == "radio") return "row" + ([...%s].indexOf(a.closest("fieldset")) + 1)
                + ":" + ([...a.closest("fieldset").querySelectorAll("input")].indexOf(a) + 1);
            return a.classList.contains("ok") ? "OK" : a.textContent || a.tagName;
        })()''' % ROWS)

    def close_box(self, how):
        if how == 'OK':
            self.click_expression(OK)
        elif how == 'close box':
            self.click_expression(BOX_CLOSE)
        else:
            self.key(how)

    def test_bands_and_repeat_by_mouse(self):
        # Each run closes the box another way; the repeat starts the next.
        cases = [
            ((1, 1, 1, 1), 'Вы пессимист', '4', 'OK'),
            ((2, 2, 2, 3), 'Вы пессимист', '9', 'Enter'),
            ((3, 3, 2, 2), 'Вы реалист', '10', 'Escape'),
            ((4, 4, 4, 3), 'Вы реалист', '15', 'close box'),
            ((4, 4, 4, 4), 'Вы оптимист', '16', ' '),
            ((5, 5, 5, 5), 'Вы оптимист', '20', 'OK'),
        ]
        self.open()
        self.assert_fresh()
        for ratings, verdict, total, how in cases:
            with self.subTest(ratings=ratings, closed_by=how):
                for row, rating in enumerate(ratings):
                    self.click_expression(item(row, rating - 1))
                    if row < 3:
                        self.assertEqual(self.state()['rows'][row + 1], [True, 0])
                state = self.state()
                self.assertTrue(state['box'])
                self.assertEqual(state['panel'], verdict)
                self.assertEqual([r[1] for r in state['rows']], list(ratings))
                self.assert_box_beside_verdict()
                self.close_box(how)
                state = self.state()
                self.assertFalse(state['box'])
                self.assertEqual(state['panel'], total)
                self.assertEqual([r[0] for r in state['rows']], [False] * 4)
                self.click_expression(button('Поторить'))
                self.assert_fresh()

    def assert_box_beside_verdict(self):
        box, panel, title, text = self.browser.evaluate('''(() => {
            const r = n => { const b = n.getBoundingClientRect(); return [b.left, b.top, b.right, b.bottom]; };
            return [r(%s), r(%s), %s.querySelector(".caption").textContent, %s.querySelector(".message").textContent];
        })()''' % (BOX, PANEL, BOX, BOX))
        self.assertEqual((title, text), ('halfbottle', 'Конец теста'))
        apart = box[2] <= panel[0] or panel[2] <= box[0] or box[3] <= panel[1] or panel[3] <= box[1]
        self.assertTrue(apart, 'the box %s covers the verdict %s' % (box, panel))
        self.assertEqual(self.focused(), 'OK')

    def test_changed_answer_replaces_the_old(self):
        self.open()
        for row, rating in ((0, 5), (1, 5), (1, 4), (0, 1), (0, 5), (2, 5), (3, 4)):
            self.click_expression(item(row, rating - 1))
        self.assertEqual(self.state()['panel'], 'Вы оптимист')
        self.key('Enter')
        self.assertEqual(self.state()['panel'], '18')

    def test_nothing_behind_the_box(self):
        self.open()
        for row in range(4):
            self.click_expression(item(row, 2))
        before = self.state()
        self.assertEqual(before['panel'], 'Вы реалист')
        # Mouse, keys and letters meant for the window behind.
        for target in (button('Выход'), button('Поторить'), WINDOW_CLOSE, item(0, 0), item(3, 4)):
            self.click_expression(target)
            self.assertEqual(self.state(), before)
            self.assertEqual(self.focused(), 'OK')
        for key, alt in (('Tab', False), ('в', True), ('в', False), ('ArrowRight', False)):
            self.key(key, alt=alt)
            self.assertEqual(self.state(), before)
            self.assertEqual(self.focused(), 'OK')
        self.key('Tab', shift=True)
        self.assertEqual(self.focused(), 'OK')
        # A screen reader finds the box alone: modal, named by its title, the verdict said with it.
        dialogs = self.ax('dialog')
        self.assertEqual(len(dialogs), 1)
        self.assertEqual(dialogs[0]['name'], 'halfbottle')
        self.assertTrue(dialogs[0]['properties'].get('modal'))
        self.assertIn('Вы реалист', dialogs[0]['description'])
        reachable = {(n['role'], n['name']) for n in self.ax_nodes()}
        for hidden in (('radio', '1'), ('button', 'Выход'), ('button', 'Поторить')):
            self.assertNotIn(hidden, reachable)
        self.key('Escape')
        self.assertEqual(self.state()['panel'], '12')

    def test_whole_run_by_keyboard(self):
        self.open()
        # The window opens on its first tab stop that takes the focus: a row
        # with nothing chosen is none. The greyed rows are skipped.
        self.assertEqual(self.focused(), 'Выход')
        self.key('Tab', shift=True)
        self.assertEqual(self.focused(), 'row1:1')
        self.assert_fresh()
        for key, focus, rating in (('ArrowLeft', 'row1:5', 5), ('ArrowRight', 'row1:1', 1),
                                   ('ArrowRight', 'row1:2', 2)):
            self.key(key)
            self.assertEqual((self.focused(), self.state()['rows'][0]), (focus, [True, rating]))
        self.key('Tab')
        self.assertEqual(self.focused(), 'row2:1')
        for _ in range(3):
            self.key('ArrowDown')
        self.assertEqual((self.focused(), self.state()['rows'][1]), ('row2:4', [True, 4]))
        self.key('Tab')
        self.assertEqual((self.focused(), self.state()['rows'][2]), ('row3:1', [True, 0]))
        self.key(' ')
        self.assertEqual(self.state()['rows'][2], [True, 1])
        self.key('ArrowRight')
        self.key('ArrowRight')
        self.key('Tab')
        self.assertEqual(self.focused(), 'row4:1')
        self.key('ArrowUp')  # wraps round to 5
        state = self.state()
        self.assertEqual((state['box'], state['panel']), (True, 'Вы реалист'))
        self.assertEqual([r[1] for r in state['rows']], [2, 4, 3, 5])
        self.assertEqual(self.focused(), 'OK')
        self.key('Enter')
        self.assertEqual(self.state()['panel'], '14')
        # The row that had the focus is greyed: the focus goes on to the next stop.
        self.assertEqual(self.focused(), 'Выход')
        self.key('Tab')
        self.assertEqual(self.focused(), 'Поторить')
        self.key('Enter')
        self.assert_fresh()
        self.key('в', alt=True, settle=False)
        self.assert_ended()

    def test_bare_letter_on_an_item_leaves(self):
        self.open()
        self.key('Tab', shift=True)
        self.assertEqual(self.focused(), 'row1:1')
        self.key('в', settle=False)
        self.assert_ended()

    def test_close_box_leaves_and_the_page_starts_again(self):
        self.open()
        self.click_expression(WINDOW_CLOSE, settle=False)
        self.assert_ended()
        self.key('Enter')
        self.browser.wait_for(browser.IDLE + ' && document.getElementById("ended").hidden')
        self.assert_fresh()

    def assert_ended(self):
        self.browser.wait_for('!document.getElementById("ended").hidden')
        self.assertFalse(self.state()['window'])
        self.assertEqual(self.browser.evaluate('document.documentElement.dataset.exitStatus'), '0')
        self.assertEqual(self.browser.evaluate('document.activeElement.textContent'), 'Пройти тест ещё раз')
        alerts = [n['name'] for n in self.ax_nodes() if n['role'] == 'alert']
        self.assertTrue(any('Тест окончен' in name for name in alerts) or self.ax('alert'), alerts)


if __name__ == '__main__':
    browser.main()
