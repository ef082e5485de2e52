# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The same source gives the same Debian package, byte for byte.

    check_reproducible.py --source SRC --scratch DIR

Copies the source tree SRC twice into DIR (emptied first; as root, the second copy goes to a folder
of its own in /var/tmp, where user nobody can work) and makes the package in each copy as
`make package` makes it (tools/make-package.sh), the second time differing from the first in
everything but the source: the folders of the copy and of the build (another name, another depth,
the build folder outside the copy), the files' times (a later checkout), the time of the build,
the time zone, the locale (Turkish, compiled into DIR with localedef, against C.UTF-8), the umask
(077 against 022), the home folder and, when this runs as root, the user (nobody). The two packages
must be the same file. Where they differ, diffoscope shows which members differ and how; for the
program, whose build-id follows its debugging information, the strings of each unstripped program
that name its folders and the paths that only one of them records in its line tables are listed.
"""

import argparse
import hashlib
import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import time

from driver.cases import report
from driver.proc import Failure, Faults

# Folders of the copies and their builds: names and depths differ, the second build folder lies
# outside its copy.
FIRST_COPY, FIRST_BUILD = "one/quarvel-quiz", "one/quarvel-quiz/build/default"
SECOND_COPY, SECOND_BUILD = "second-place/src", "second-place/elsewhere/out"
LOCALE = "tr_TR.UTF-8"


def source_files(source):
    """The files of the source tree as a checkout holds them: tracked and new ones, not ignored
    ones (the build folders); every file but build folders where there is no git repository."""
    listed = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            cwd=source, capture_output=True)
    if listed.returncode == 0:
        names = listed.stdout.decode().split("\0")
    else:
        names = []
        for root, dirs, files in os.walk(source):
            dirs[:] = [d for d in dirs
                       if d != ".git" and not (root == source and d.startswith("build"))]
            names += [os.path.relpath(os.path.join(root, name), source) for name in files]
    return sorted(name for name in names if name and os.path.isfile(os.path.join(source, name)))


def copy_tree(source, names, target, keep_times):
    for name in names:
        os.makedirs(os.path.dirname(os.path.join(target, name)), exist_ok=True)
        if keep_times:
            shutil.copy2(os.path.join(source, name), os.path.join(target, name))
        else:
            shutil.copy(os.path.join(source, name), os.path.join(target, name))


def compile_locale(scratch):
    """A Turkish locale (its own case rules and collation) in a folder of its own, for LOCPATH."""
    folder = os.path.join(scratch, "locale")
    os.makedirs(folder)
    done = subprocess.run(["localedef", "-i", "tr_TR", "-f", "UTF-8",
                           os.path.join(folder, LOCALE)], capture_output=True, text=True)
    if not os.path.isdir(os.path.join(folder, LOCALE)):
        raise Failure(f"localedef could not make {LOCALE} (package locales): "
                      f"{done.stderr.strip()}")
    return folder


def make_package(copy, build, env, umask, user=None):
    """tools/make-package.sh in the copy, as the user given (uid, gid) or this one."""
    ids = {"user": user[0], "group": user[1], "extra_groups": []} if user else {}
    started = time.monotonic()
    done = subprocess.run([os.path.join(copy, "tools/make-package.sh"), build], cwd=copy, env=env,
                          umask=umask, capture_output=True, text=True, timeout=1500, **ids)
    if done.returncode != 0:
        raise Failure(f"making the package in {copy} failed ({done.returncode}):\n"
                      f"{done.stdout[-3000:]}{done.stderr[-3000:]}")
    print(f"made in {copy} (build {build}) in {time.monotonic() - started:.0f} s")
    packages = [name for name in os.listdir(os.path.join(build, "package"))
                if name.endswith(".deb")]
    if len(packages) != 1:
        raise Failure(f"expected one package in {build}/package, found {packages}")
    return os.path.join(build, "package", packages[0])


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def folder_strings(program, folders):
    """The strings of an unstripped program that name one of the folders."""
    strings = subprocess.run(["strings", "-a", program], capture_output=True, text=True,
                             check=True).stdout.splitlines()
    return [s for s in strings if any(folder in s for folder in folders)]


def debug_paths(program):
    """The folders and files that an unstripped program's line tables name (the build-id depends
    on them)."""
    lines = subprocess.run(["readelf", "--debug-dump=line", program], capture_output=True,
                           text=True, check=True).stdout.splitlines()
    return {match.group(1) for line in lines
            if (match := re.match(r"\s+\d+\s+(?:\d+\s+)?\(indirect line string, offset: "
                                  r"0x[0-9a-f]+\): (.*)$", line))}


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--source", required=True)
    parser.add_argument("--scratch", required=True)
    args = parser.parse_args()
    source, scratch = os.path.realpath(args.source), os.path.realpath(args.scratch)
    faults = Faults()
    return report("package_reproducible", lambda: reproducible(source, scratch, faults), faults)


def reproducible(source, scratch, faults):
    """Makes the two packages and compares them (see the module)."""
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    os.chmod(scratch, 0o755)
    # As root, the second package is made by nobody, who may be unable to enter the folders on the
    # way to this one (a checkout in root's home, /root being 0700): nobody's copy, build and
    # locale then lie in a folder of their own in /var/tmp, removed at the end.
    elsewhere = None
    if os.geteuid() == 0:
        elsewhere = tempfile.mkdtemp(prefix="quarvel-quiz-reproducible-", dir="/var/tmp")
        os.chmod(elsewhere, 0o755)
    try:
        compare(source, scratch, elsewhere or scratch, elsewhere is not None, faults)
    finally:
        if elsewhere:
            shutil.rmtree(elsewhere, ignore_errors=True)


def compare(source, scratch, second_scratch, as_nobody, faults):
    """Makes the first package in `scratch`, the second in `second_scratch`, and compares."""
    names = source_files(source)
    first_copy, first_build = (os.path.join(scratch, f) for f in (FIRST_COPY, FIRST_BUILD))
    second_copy, second_build = (os.path.join(second_scratch, f)
                                 for f in (SECOND_COPY, SECOND_BUILD))
    copy_tree(source, names, first_copy, keep_times=True)
    locale = compile_locale(second_scratch)

    base = {name: value for name, value in os.environ.items()
            if name not in ("SOURCE_DATE_EPOCH", "LANG", "LANGUAGE", "TZ", "HOME", "LOCPATH")
            and not name.startswith(("LC_", "MAKE", "CMAKE_", "CTEST_"))}
    first = make_package(first_copy, first_build,
                         {**base, "TZ": "UTC", "LC_ALL": "C.UTF-8",
                          "HOME": os.path.join(scratch, "one")}, 0o022)

    # The second checkout is made after the first package: its files are newer, and so is the
    # build.
    copy_tree(source, names, second_copy, keep_times=False)
    second_home = os.path.join(second_scratch, "second-place/home")
    os.makedirs(second_home)
    os.makedirs(second_build)
    user = None
    if as_nobody:
        nobody = pwd.getpwnam("nobody")
        user = (nobody.pw_uid, nobody.pw_gid)
        for root, dirs, files in os.walk(os.path.join(second_scratch, "second-place")):
            for name in [root, *(os.path.join(root, entry) for entry in dirs + files)]:
                os.lchown(name, *user)
    print(f"second package as {'nobody' if user else 'this user (another one needs root)'}, "
          f"in {LOCALE}, 14 hours east, umask 077")
    second = make_package(second_copy, second_build,
                          {**base, "TZ": "<+14>-14", "LC_ALL": LOCALE, "LANG": LOCALE,
                           "LOCPATH": locale, "HOME": second_home}, 0o077, user)

    sums = sha256(first), sha256(second)
    print(f"{sums[0]}  {first}\n{sums[1]}  {second}")
    if sums[0] == sums[1]:
        print("the same source made the same package")
        return
    faults.check(False, "the same source made two different packages (diffoscope's account "
                        "and the programs' folders below)")
    print("diffoscope:", flush=True)
    subprocess.run(["diffoscope", "--no-progress", "--text", "-", "--max-text-report-size",
                    "100000", first, second], timeout=900)
    programs = [os.path.join(build, "ui/quarvel-quiz") for build in (first_build, second_build)]
    folders = ((first_copy, first_build), (second_copy, second_build))
    for program, own_folders in zip(programs, folders):
        found = folder_strings(program, own_folders)
        print(f"strings of the unstripped {program} naming its folders: {len(found)}",
              *found[:10], sep="\n  ")
    paths = [debug_paths(program) for program in programs]
    for program, own, other in zip(programs, paths, reversed(paths)):
        print(f"paths in the line tables of {program} alone: {len(own - other)}",
              *sorted(own - other)[:10], sep="\n  ")


if __name__ == "__main__":
    sys.exit(main())
