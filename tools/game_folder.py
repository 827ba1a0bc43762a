"""The game folder the simulated game runs in under Wine, for the end-to-end tests, the session
tests and the preview: nfsc-sim.exe with the plug-in and the recording discord-rpc.dll beside
it, as a player's folder holds nfsc.exe, tarvesk.asi and discord-rpc.dll."""

import os
import shutil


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
