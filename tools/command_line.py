"""The command line of the project's Python tools: argparse, except that a wrong argument is
refused with one line and status 2 (argparse would print its whole usage first), and an
unknown option is named as such even when a required argument is missing too, so that a
typing error reads like the shell scripts' refusals. --help prints the usage, status 0."""

import argparse
import sys


class Parser(argparse.ArgumentParser):
    def __init__(self, *args, **kwargs):
        # An abbreviated option would be taken today and mean another one tomorrow.
        kwargs.setdefault('allow_abbrev', False)
        super().__init__(*args, **kwargs)

    def error(self, message):
        sys.stderr.write('%s: %s (see %s --help)\n' % (self.prog, message, self.prog))
        sys.exit(2)

    def parse_args(self, args=None, namespace=None):
        arguments = sys.argv[1:] if args is None else list(args)
        for argument in arguments:
            if argument == '--':
                break
            option = argument.split('=', 1)[0]
            if option.startswith('--') and option not in self._option_string_actions:
                self.error('unknown option %s' % option)
        return super().parse_args(arguments, namespace)
