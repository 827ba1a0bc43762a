#!/usr/bin/env python3
"""The release as a maintainer makes it and a player installs it: scripts/release is run in two
copies of the source tree, at different paths, with different file times, time zones and
umasks, both at once; the two zips and DLLs must agree byte for byte. The zip must hold the
four files in their order with the commit's time, the DLL must be a stripped PE32 with no
link time, no debug section and no build path, at most 350 KiB; and the zip, extracted into a
simulated game folder, must play a session exactly as its expected log says.

    check_release.py --source ROOT --objdump OBJDUMP --wine-run WINE_RUN --simgame EXE
                     --recorder DLL --scenario SCENARIO --work DIR

Each copy is committed as it stands (so uncommitted changes are tested too), with the time of
the source's last commit, and scripts/release takes SOURCE_DATE_EPOCH from that commit.
TARVESK_JOBS (default: the number of cores) is shared between the two builds.
"""

import argparse
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

# 19 digits, as Discord gives applications made since 2022: the longer form must go through
# the whole build and reach Discord_Initialize whole.
APP_ID = '1234567890123456789'
ENTRIES = ['scripts/tarvesk.asi', 'Tarvesk-readme.txt', 'LICENSE.txt', 'image-keys.txt']
SIZE_LIMIT = 350 * 1024
GIT = ['git', '-c', 'user.name=Tarvesk release test', '-c', 'user.email=release@test.invalid',
       '-c', 'commit.gpgsign=false', '-c', 'init.defaultBranch=main']


def source_files(source):
    """The files a clone would have, as they are in the working tree."""
    listed = subprocess.run(['git', '-C', source, 'ls-files', '-z', '--cached', '--others',
                             '--exclude-standard'], stdout=subprocess.PIPE)
    if listed.returncode == 0:
        names = [name for name in listed.stdout.decode().split('\0') if name]
        return [name for name in names if os.path.isfile(os.path.join(source, name))]
    names = []
    for folder, folders, files in os.walk(source):
        folders[:] = [f for f in folders if f not in ('.git', 'build')]
        names += [os.path.relpath(os.path.join(folder, f), source) for f in files]
    return names


def commit_time(source):
    run = subprocess.run(['git', '-C', source, 'log', '-1', '--format=%ct'],
                         stdout=subprocess.PIPE, text=True)
    return int(run.stdout) if run.returncode == 0 and run.stdout.strip() else 1700000000


def make_tree(source, tree, epoch, file_time):
    for name in source_files(source):
        target = os.path.join(tree, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(source, name), target)
        shutil.copymode(os.path.join(source, name), target)
        os.utime(target, (file_time, file_time))
    environment = dict(os.environ, GIT_AUTHOR_DATE='@%d +0000' % epoch,
                       GIT_COMMITTER_DATE='@%d +0000' % epoch)
    for command in (['init', '-q'], ['add', '-A'], ['commit', '-q', '-m', 'release test']):
        subprocess.run(GIT + ['-C', tree] + command, env=environment, check=True)


def start_release(tree, jobs, zone, umask):
    environment = dict(os.environ, TARVESK_JOBS=str(jobs), TZ=zone)
    environment.pop('SOURCE_DATE_EPOCH', None)
    environment.pop('TARVESK_DISCORD_APP_ID', None)
    return subprocess.Popen([os.path.join(tree, 'scripts', 'release'), '--app-id', APP_ID],
                            cwd=tree, env=environment, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True,
                            preexec_fn=lambda: os.umask(umask))


def project_version(source):
    with open(os.path.join(source, 'CMakeLists.txt')) as file:
        return re.search(r'project\(tarvesk VERSION (\S+)', file.read()).group(1)


def sha256(path):
    with open(path, 'rb') as file:
        return hashlib.sha256(file.read()).hexdigest()


def pe_problems(image):
    """What the DLL's headers say that a release must not."""
    problems = []
    pe = struct.unpack_from('<I', image, 0x3C)[0]
    if image[pe:pe + 4] != b'PE\0\0':
        return ['no PE header']
    _, sections, stamp, symbols, symbol_count, optional_size = struct.unpack_from(
        '<HHIIIH', image, pe + 4)
    if stamp != 0:
        problems.append('link time %d in the PE header' % stamp)
    if symbols != 0 or symbol_count != 0:
        problems.append('a symbol table (%d symbols at 0x%x)' % (symbol_count, symbols))
    table = pe + 24 + optional_size
    for index in range(sections):
        name = image[table + 40 * index:table + 40 * index + 8].rstrip(b'\0').decode('latin-1')
        # A name of more than eight bytes ("/4") lives in the symbol table's strings: only the
        # debug sections have such names here.
        if name.startswith(('.debug', '/')):
            problems.append('section %s' % name)
    return problems


def check_package(zip_path, dll_path, epoch, source):
    problems = []
    with zipfile.ZipFile(zip_path) as package:
        infos = package.infolist()
        names = [info.filename for info in infos]
        if names != ENTRIES:
            problems.append('entries %s, expected %s' % (names, ENTRIES))
        wanted = time.gmtime(epoch)[:6]
        for info in infos:
            # Zip times have two-second steps.
            if info.date_time[:5] != wanted[:5] or abs(info.date_time[5] - wanted[5]) > 1:
                problems.append('%s is dated %s, expected the commit time %s'
                                % (info.filename, info.date_time, wanted))
        with open(dll_path, 'rb') as file:
            if 'scripts/tarvesk.asi' in names and package.read('scripts/tarvesk.asi') != file.read():
                problems.append('scripts/tarvesk.asi is not build/release/tarvesk.asi')
        if 'LICENSE.txt' in names and b'Tarvesk contributors' not in package.read('LICENSE.txt'):
            problems.append('LICENSE.txt does not name the copyright holders')
        if 'image-keys.txt' in names:
            listed = set(package.read('image-keys.txt').decode('ascii').split())
            with open(os.path.join(source, 'docs', 'image-keys.md'), encoding='utf-8') as file:
                documented = set(re.findall(r'`([a-z0-9_]+)`', file.read().split(
                    '<!-- image-keys:begin -->')[1]))
            if not documented or not documented <= listed:
                problems.append('image-keys.txt lacks %s' % sorted(documented - listed))
        if 'Tarvesk-readme.txt' in names and b'\r\n' not in package.read('Tarvesk-readme.txt'):
            problems.append('Tarvesk-readme.txt has no Windows line ends')
    return problems


def check_dll(dll_path, objdump, trees, version):
    with open(dll_path, 'rb') as file:
        image = file.read()
    problems = pe_problems(image)
    # The version resource's texts are UTF-16: FileVersion and ProductVersion.
    if ('%s\0' % version).encode('utf-16-le') not in image:
        problems.append('the version resource does not say %s' % version)
    headers = subprocess.run([objdump, '-h', dll_path], stdout=subprocess.PIPE, text=True,
                             check=True).stdout
    problems += ['objdump lists %s' % name for name in re.findall(r'\s(\.debug_\w+)', headers)]
    if len(image) > SIZE_LIMIT:
        problems.append('%d bytes, more than %d' % (len(image), SIZE_LIMIT))
    for tree in trees:
        for form in (tree.encode(), tree.encode('utf-16-le')):
            if form in image:
                problems.append('the build path %s is inside' % tree)
    return problems, len(image)


def compare_zips(first, second):
    with zipfile.ZipFile(first) as a, zipfile.ZipFile(second) as b:
        differ = [info.filename for info in a.infolist()
                  if info.filename not in b.namelist() or a.read(info) != b.read(info.filename)]
    return differ


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    for name in ('--source', '--objdump', '--wine-run', '--simgame', '--recorder', '--scenario',
                 '--work'):
        parser.add_argument(name, required=True)
    options = parser.parse_args()
    source = os.path.abspath(options.source)
    jobs = int(os.environ.get('TARVESK_JOBS') or os.cpu_count() or 2)
    epoch = commit_time(source)
    version = project_version(source)

    top = tempfile.mkdtemp(prefix='tarvesk-release-test-')
    trees = [os.path.join(top, 'a', 'tarvesk'),
             os.path.join(top, 'second', 'clone', 'somewhere-else', 'tarvesk')]
    now = time.time()
    started = time.monotonic()
    make_tree(source, trees[0], epoch, now)
    make_tree(source, trees[1], epoch, now + 86400 + 3.7)
    runs = [start_release(trees[0], max(1, jobs // 2), 'UTC', 0o022),
            start_release(trees[1], max(1, jobs - jobs // 2), 'Pacific/Auckland', 0o077)]
    outputs = [run.communicate()[0] for run in runs]
    built = time.monotonic() - started

    problems = []
    for tree, run, output in zip(trees, runs, outputs):
        if run.returncode != 0:
            problems.append('scripts/release in %s exited with %d:\n%s'
                            % (tree, run.returncode, output[-3000:]))
    if problems:
        print('\n'.join(problems))
        print('the trees are kept: %s' % top)
        return 1

    zips = [os.path.join(tree, 'build', 'release', 'tarvesk-%s-win32.zip' % version)
            for tree in trees]
    dlls = [os.path.join(tree, 'build', 'release', 'tarvesk.asi') for tree in trees]
    for tree, output, zip_path, dll_path in zip(trees, outputs, zips, dlls):
        for path in (zip_path, dll_path):
            if not os.path.isfile(path):
                problems.append('%s was not written' % path)
            elif '%s  %s' % (sha256(path), path) not in output:
                problems.append('scripts/release in %s did not print the SHA-256 of %s'
                                % (tree, path))
    if problems:
        print('\n'.join(problems))
        return 1

    if sha256(dlls[0]) != sha256(dlls[1]):
        problems.append('the two DLLs differ: %s %s' % tuple(dlls))
    if sha256(zips[0]) != sha256(zips[1]):
        problems.append('the two zips differ (entries %s): %s %s'
                        % (compare_zips(*zips) or 'alike, the archive itself', zips[0], zips[1]))
    problems += check_package(zips[0], dlls[0], epoch, source)
    dll_problems, size = check_dll(dlls[0], options.objdump, trees, version)
    problems += dll_problems

    session = subprocess.run(
        [sys.executable, os.path.join(source, 'tests', 'e2e', 'run_session.py'),
         '--wine-run', options.wine_run, '--simgame', options.simgame,
         '--recorder', options.recorder, '--package', zips[0], '--app-id', APP_ID,
         '--work', options.work, '--scenario', options.scenario],
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if session.returncode != 0:
        problems.append('the session through the packaged plug-in failed:\n' + session.stdout)

    print('built twice in %.1f s; zip %s, DLL %s (%d bytes)'
          % (built, sha256(zips[0]), sha256(dlls[0]), size))
    if problems:
        print('\n'.join(problems))
        print('the trees are kept: %s' % top)
        return 1
    shutil.rmtree(top)
    return 0


if __name__ == '__main__':
    sys.exit(main())
