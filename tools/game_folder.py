"""The game folder the simulated game runs in under Wine, for the end-to-end tests, the session
tests and the preview: nfsc-sim.exe with the plug-in and the recording discord-rpc.dll beside
it, as a player's folder holds nfsc.exe, tarvesk.asi and discord-rpc.dll."""

import os
import re
import shutil

# Windows opens a device, not a file, for a name whose part before the first dot is one of
# these, in any case, with trailing blanks, in any folder: AUX waits for a serial line
# forever, NUL reads as empty. nfsc-sim.exe refuses such a scenario with the same words.
DEVICE_NAME = re.compile(r'(CON|PRN|AUX|NUL|CONIN\$|CONOUT\$|(COM|LPT)[0-9\u00b9\u00b2\u00b3]) *',
                         re.IGNORECASE)
DEVICE_NAME_PROBLEM = ('named like a Windows device (CON, PRN, AUX, NUL, COM1, LPT1, ...), '
                       'which Windows opens instead of the file; rename the scenario')


def is_windows_device_name(path):
    name = re.split(r'[/\\:]', path)[-1]
    return DEVICE_NAME.fullmatch(name.split('.')[0]) is not None


def windows_path(path):
    """The path as the Windows program sees it: Wine maps the whole file system to Z:."""
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


def make(folder, simgame, plugin=None, recorder=None, plugin_folder=''):
    """Empties folder and fills it: the simulated game, the plug-in (in plugin_folder below it,
    if given) and the recorder, each only if given. Gives the path of the game's exe."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, plugin_folder))
    game = os.path.join(folder, 'nfsc-sim.exe')
    shutil.copy(simgame, game)
    if plugin:
        shutil.copy(plugin, os.path.join(folder, plugin_folder, 'tarvesk.asi'))
    if recorder:
        shutil.copy(recorder, os.path.join(folder, 'discord-rpc.dll'))
    return game
