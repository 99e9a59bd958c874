"""Under a locale whose own digits are not Latin the window shows the same
texts as anywhere: the total is written in Latin digits."""

import os
import subprocess
import unittest

import session as e2e
from session import WHOLE_RUN, AppCase, Session

LOCALE = "ar_EG.UTF-8"


class LocaleSession(Session):
    """A Session whose programs run under LOCALE, built into its own folder
    so that none need be generated on the machine."""

    def start(self):
        super().start()
        folder = os.path.join(self.tmp, "locale")
        os.mkdir(folder)
        subprocess.run(["localedef", "-i", LOCALE.split(".")[0], "-f", "UTF-8",
                        os.path.join(folder, LOCALE)],
                       check=True, timeout=60, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        self.env.update(LOCPATH=folder, LANG=LOCALE, LC_ALL=LOCALE)


def setUpModule():
    e2e._session = LocaleSession().__enter__()
    unittest.addModuleCleanup(e2e._session.stop)


class OtherDigits(AppCase):

    def test_whole_run_shows_the_total_in_latin_digits(self):
        self.assertStart()
        self.take_run(WHOLE_RUN)
        print("screenshot:", self.app.screenshot("after-run-" + LOCALE.split(".")[0]))


if __name__ == "__main__":
    unittest.main(verbosity=2)
