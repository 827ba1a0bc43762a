"""A page opened by headless Chromium at a given window width, driven over the DevTools
protocol on a pipe (no network port, no extra packages). The width is set by device emulation,
as a phone has it (the viewport tag is honoured; a page without one is laid out 980 px wide),
because a headless window is never narrower than 500 px.

    with Browser('chromium', profile) as browser:
        browser.open('file:///...', width=390, height=844, mobile=True)
        browser.evaluate('document.title')
        browser.screenshot('page.png')
"""

import base64
import fcntl
import json
import os
import select
import shutil
import subprocess


class BrowserError(Exception):
    pass


class Browser:
    def __init__(self, chromium, profile, timeout=60):
        self.chromium = chromium
        self.profile = profile
        self.timeout = timeout
        self.process = None
        self.session = None
        self.next_id = 0
        self.pending = b''

    def __enter__(self):
        shutil.rmtree(self.profile, ignore_errors=True)
        # The browser reads commands from its fd 3 and writes answers to its fd 4.
        commands_read, self.commands = os.pipe()
        self.answers, answers_write = os.pipe()
        command = [self.chromium, '--headless', '--disable-gpu', '--no-first-run',
                   '--disable-background-networking', '--disable-component-update',
                   '--disable-sync', '--hide-scrollbars', '--remote-debugging-pipe',
                   '--user-data-dir=' + self.profile]
        if os.geteuid() == 0:
            command.append('--no-sandbox')

        def pipes_at_3_and_4():
            # Moved above 10 first, so that neither lands on the other's place.
            high_read = fcntl.fcntl(commands_read, fcntl.F_DUPFD, 10)
            high_write = fcntl.fcntl(answers_write, fcntl.F_DUPFD, 10)
            os.dup2(high_read, 3)
            os.dup2(high_write, 4)

        try:
            # Only 3 and 4 (made inheritable by dup2) and the standard streams reach chromium:
            # the pipes' own descriptors close on exec.
            self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL, close_fds=False,
                                            preexec_fn=pipes_at_3_and_4)
        except FileNotFoundError:
            raise BrowserError('%s is not installed (scripts/bootstrap installs chromium)'
                               % self.chromium)
        finally:
            os.close(commands_read)
            os.close(answers_write)
        target = self.call('Target.createTarget', {'url': 'about:blank'}, browser=True)
        self.session = self.call('Target.attachToTarget',
                                 {'targetId': target['targetId'], 'flatten': True},
                                 browser=True)['sessionId']
        self.call('Page.enable')
        return self

    def __exit__(self, *exception):
        try:
            self.call('Browser.close', browser=True)
        except (BrowserError, OSError):
            pass
        os.close(self.commands)
        os.close(self.answers)
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def _message(self):
        while b'\0' not in self.pending:
            if not select.select([self.answers], [], [], self.timeout)[0]:
                raise BrowserError('chromium did not answer within %g s' % self.timeout)
            chunk = os.read(self.answers, 1 << 16)
            if not chunk:
                raise BrowserError('chromium ended (exit code %s)' % self.process.poll())
            self.pending += chunk
        message, self.pending = self.pending.split(b'\0', 1)
        return json.loads(message)

    def call(self, method, params=None, browser=False, until=None):
        """Sends a command and returns its result; with until, also waits for that event."""
        self.next_id += 1
        message = {'id': self.next_id, 'method': method, 'params': params or {}}
        if not browser:
            message['sessionId'] = self.session
        os.write(self.commands, json.dumps(message).encode() + b'\0')
        result = None
        answered = False
        while not answered or until:
            reply = self._message()
            if reply.get('id') == self.next_id:
                if 'error' in reply:
                    raise BrowserError('%s: %s' % (method, reply['error']))
                result = reply.get('result', {})
                answered = True
            elif until and reply.get('method') == until:
                until = None
        return result

    def open(self, url, width, height, mobile):
        self.call('Emulation.setDeviceMetricsOverride',
                  {'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': mobile})
        self.call('Page.navigate', {'url': url}, until='Page.loadEventFired')

    def evaluate(self, expression):
        result = self.call('Runtime.evaluate', {'expression': expression,
                                                'returnByValue': True})
        if 'exceptionDetails' in result:
            raise BrowserError('the page\'s script failed: %s' % result['exceptionDetails'])
        return result['result'].get('value')

    def screenshot(self, path, top=0, height=None):
        """The page from top down, height pixels of it (default: all of it, however long)."""
        if height is None:
            height = self.evaluate('document.documentElement.scrollHeight') - top
        width = self.evaluate('document.documentElement.scrollWidth')
        shot = self.call('Page.captureScreenshot', {
            'format': 'png', 'captureBeyondViewport': True,
            'clip': {'x': 0, 'y': top, 'width': width, 'height': height, 'scale': 1}})
        with open(path, 'wb') as file:
            file.write(base64.b64decode(shot['data']))
