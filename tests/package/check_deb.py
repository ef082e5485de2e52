# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Checks of the Debian package that `make package` builds (dpkg-buildpackage from debian/).

    check_deb.py --deb PATH --version VERSION control
    check_deb.py --deb PATH --version VERSION files
    check_deb.py --deb PATH --version VERSION lintian --scratch DIR
    check_deb.py --deb PATH --version VERSION unpack DIR
    check_deb.py --deb PATH --version VERSION hardening DIR

control: the fields of the control file. files: exactly the expected files, owned by root, with
Debian's modes, the versions that the changelog and the metainfo carry, and the icon that the
metainfo and the desktop entry name. lintian, pedantic: no error and no warning, none of its
hardening notes and no note on the menu entry or its icon. unpack: the package unpacked with
dpkg -x into DIR (emptied first), for the end-to-end test to play the program it carries.
hardening: Debian's checker, hardening-check, finds the program unpacked in DIR
position-independent, with the stack protector, fortified functions, read-only relocations and
immediate binding.
"""

import argparse
import gzip
import io
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import xml.etree.ElementTree as ElementTree

from driver.cases import report
from driver.proc import Faults

DIR = "dir"
EXECUTABLE, DATA = 0o755, 0o644
# Every path in the package's data, without the leading "./", and what it must be.
EXPECTED_FILES = {
    "usr": DIR,
    "usr/bin": DIR,
    "usr/bin/quarvel-quiz": EXECUTABLE,
    "usr/share": DIR,
    "usr/share/applications": DIR,
    "usr/share/applications/org.quarvel.quiz.desktop": DATA,
    "usr/share/doc": DIR,
    "usr/share/doc/quarvel-quiz": DIR,
    "usr/share/doc/quarvel-quiz/changelog.gz": DATA,
    "usr/share/doc/quarvel-quiz/copyright": DATA,
    "usr/share/lintian": DIR,
    "usr/share/lintian/overrides": DIR,
    "usr/share/lintian/overrides/quarvel-quiz": DATA,
    "usr/share/man": DIR,
    "usr/share/man/man6": DIR,
    "usr/share/man/man6/quarvel-quiz.6.gz": DATA,
    "usr/share/metainfo": DIR,
    "usr/share/metainfo/org.quarvel.quiz.metainfo.xml": DATA,
}
# What Depends holds beside the packages of the libraries the program links: the fonts the window
# and the final message are set in.
FONT_PACKAGES = ("fonts-liberation (>= 1:2) | fonts-liberation2", "fonts-dejavu-core")
# The standard freedesktop icon name for an application without an icon of its own.
STANDARD_ICON = "application-x-executable"


def command(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True, timeout=120).stdout


def relations(field):
    """The relations of a relationship field, each with its spaces made single."""
    return [" ".join(relation.split()) for relation in field.split(",") if relation.strip()]


def computed_depends(deb):
    """The relations dpkg-shlibdeps computes for the program the package carries, from the
    libraries it links and the system's shlibs files: what the package build should have put
    into Depends, on this Debian release."""
    with tempfile.TemporaryDirectory(prefix="quiz-shlibdeps-") as scratch:
        # Laid out as in a Debian source package's build tree.
        root = os.path.join(scratch, "debian", "quarvel-quiz")
        os.makedirs(os.path.join(root, "DEBIAN"))
        command("dpkg-deb", "-x", deb, root)
        with open(os.path.join(scratch, "debian", "control"), "w") as f:
            f.write("Source: quarvel-quiz\n\nPackage: quarvel-quiz\nArchitecture: any\n")
        out = subprocess.run(["dpkg-shlibdeps", "-O", "debian/quarvel-quiz/usr/bin/quarvel-quiz"],
                             cwd=scratch, check=True, capture_output=True, text=True,
                             timeout=120).stdout
    name, _, value = out.strip().partition("=")
    if name != "shlibs:Depends" or not value:
        raise RuntimeError(f"dpkg-shlibdeps gave no dependencies: {out!r}")
    return relations(value)


def qt_abi_relation():
    """What ties a program that uses Qt's private API to the exact Qt it was built with: the
    relation the release's Qt core library provides for that, "qt6-base-abi (= 6.4.2)" on Debian 12,
    "qt6-base-private-abi (= 6.8.2)" on Debian 13 (and 6.11.2 on Debian testing)."""
    listed = command("dpkg-query", "-W", "-f=${db:Status-Status} ${Provides}\n", "libqt6core6*")
    provided = [relation for line in listed.splitlines() if line.startswith("installed ")
                for relation in relations(line.partition(" ")[2])
                if re.fullmatch(r"qt6-base(-private)?-abi \(= .+\)", relation)]
    if len(provided) != 1:
        raise RuntimeError(f"the Qt core library should provide one ABI relation: {listed!r}")
    return provided[0]


def relation_names(field):
    """Package names in a relationship field: "a (>= 1), b | c" gives ["a", "b", "c"]."""
    return [re.split(r"[\s(:]", alternative.strip(), maxsplit=1)[0]
            for relation in field.split(",") if relation.strip()
            for alternative in relation.split("|")]


def check_control(args, problems):
    fields = {}
    for line in command("dpkg-deb", "-f", args.deb).splitlines():
        if line and not line[0].isspace():
            name, _, value = line.partition(":")
            fields[name] = value.strip()
        elif line:
            fields[name] += "\n" + line
    architecture = command("dpkg", "--print-architecture").strip()
    for name, want in (("Package", "quarvel-quiz"), ("Version", args.version), ("Section", "games"),
                       ("Priority", "optional"), ("Architecture", architecture)):
        problems.check(fields.get(name) == want, f"{name}: {fields.get(name)!r}, expected {want!r}")

    # Exactly the linked libraries' packages as dpkg-shlibdeps names them on this release, and
    # the fonts.
    depends = set(relations(fields.get("Depends", "")))
    expected = set(computed_depends(args.deb)) | set(FONT_PACKAGES)
    problems.check(depends == expected,
                   f"Depends should be what dpkg-shlibdeps computes and the fonts; it lacks "
                   f"{sorted(expected - depends)} and has beyond them {sorted(depends - expected)}")
    # The program reaches into the toolkit's private API (ui/closerequest.cpp), which may change
    # with any release of Qt: it runs only with the Qt it was built with.
    problems.check(qt_abi_relation() in depends,
                   f"Depends should tie the program to the Qt it was built with "
                   f"({qt_abi_relation()}): {sorted(depends)}")
    recommends = relation_names(fields.get("Recommends", ""))
    for recommended in ("qt6-wayland", "qt6-gtk-platformtheme"):
        problems.check(recommended in recommends,
                       f"Recommends lacks {recommended}: {recommends}")

    synopsis, _, extended = fields.get("Description", "").partition("\n")
    problems.check(synopsis and len(extended.splitlines()) >= 3,
                   f"Description needs a synopsis and an extended description: "
                   f"{fields.get('Description')!r}")
    problems.check(re.fullmatch(r".+ <[^@\s]+@[^@\s]+>", fields.get("Maintainer", "")),
                   f"Maintainer is not 'name <address>': {fields.get('Maintainer')!r}")


def data_members(deb):
    tar = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], check=True, capture_output=True,
                         timeout=120).stdout
    with tarfile.open(fileobj=io.BytesIO(tar)) as archive:
        members = archive.getmembers()
        contents = {m.name.removeprefix("./"): archive.extractfile(m).read()
                    for m in members if m.isfile()}
    return members, contents


def check_files(args, problems):
    members, contents = data_members(args.deb)
    found = {}
    for member in members:
        path = member.name.removeprefix("./").rstrip("/")
        if path in ("", "."):
            continue
        found[path] = member
        problems.check((member.uid, member.gid, member.uname, member.gname) == (0, 0, "root", "root"),
                       f"{path} is owned by {member.uname}:{member.gname} "
                       f"({member.uid}:{member.gid}), expected root:root")
    unexpected = sorted(set(found) - set(EXPECTED_FILES))
    missing = sorted(set(EXPECTED_FILES) - set(found))
    problems.check(not unexpected, f"files not expected in the package: {unexpected}")
    problems.check(not missing, f"files missing from the package: {missing}")
    for path, want in EXPECTED_FILES.items():
        member = found.get(path)
        if member is None:
            continue
        if want == DIR:
            problems.check(member.isdir() and member.mode == 0o755,
                           f"{path}: expected a directory with mode 755, found "
                           f"{'a directory' if member.isdir() else 'no directory'}, "
                           f"mode {member.mode:o}")
        else:
            problems.check(member.isfile() and member.mode == want,
                           f"{path}: expected a regular file with mode {want:o}, found mode "
                           f"{member.mode:o}")

    # The package's version is also the newest in its changelog and in the metainfo's releases.
    changelog = contents.get("usr/share/doc/quarvel-quiz/changelog.gz")
    if changelog is not None:
        first = gzip.decompress(changelog).decode().partition("\n")[0]
        problems.check(first.startswith(f"quarvel-quiz ({args.version}) "),
                       f"the changelog's newest entry is {first!r}, expected version {args.version}")
    metainfo = contents.get("usr/share/metainfo/org.quarvel.quiz.metainfo.xml")
    if metainfo is not None:
        release = ElementTree.fromstring(metainfo).find("releases/release")
        newest = None if release is None else release.get("version")
        problems.check(newest == args.version,
                       f"the metainfo's newest release is {newest!r}, expected {args.version}")
    # The catalogue behind a software centre takes the icon from the metainfo; the menu takes it
    # from the desktop entry. Both name the platform's standard icon of an application.
    entry = contents.get("usr/share/applications/org.quarvel.quiz.desktop")
    if metainfo is not None and entry is not None:
        stock = ElementTree.fromstring(metainfo).findall("icon[@type='stock']")
        names = [icon.text for icon in stock]
        keys = re.findall(r"^Icon=(.*)$", entry.decode(), re.MULTILINE)
        problems.check(names == [STANDARD_ICON] and keys == [STANDARD_ICON],
                       f"the metainfo's stock icons {names} and the desktop entry's Icon {keys} "
                       f"should both be [{STANDARD_ICON!r}]")


def check_lintian(args, problems):
    # Lintian unpacks into TMPDIR: a scratch folder of the build, not the system's /tmp. Lintian
    # cannot open what it unpacked when that folder's path has letters outside ASCII (a checkout
    # in "Übungen/quiz"): it then gets a folder of its own in /var/tmp.
    scratch = args.scratch
    if not scratch.isascii():
        scratch = tempfile.mkdtemp(prefix="quarvel-quiz-lintian-", dir="/var/tmp")
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    try:
        done = subprocess.run(["lintian", "--pedantic", "--display-info", "--fail-on",
                               "error,warning", args.deb],
                              capture_output=True, text=True, timeout=240,
                              env={**os.environ, "TMPDIR": scratch})
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(done.stdout, end="")
    tags = done.stdout.splitlines()
    problems.check(done.returncode == 0, f"lintian failed ({done.returncode}): {done.stderr.strip()}")
    errors = [line for line in tags if line.startswith(("E:", "W:"))]
    problems.check(not errors, f"lintian reports errors or warnings: {errors}")
    # Notes of missing hardening mean the program was built without Debian's flags.
    hardening = [line for line in tags if "hardening-" in line]
    problems.check(not hardening, f"lintian misses hardening: {hardening}")
    # Not even a pedantic note about the menu entry or its icon: a software centre lists only an
    # application whose entry names an icon.
    entry = [line for line in tags if "desktop-entry" in line or "icon" in line]
    problems.check(not entry, f"lintian notes on the menu entry or its icon: {entry}")


def unpack(args, problems):
    shutil.rmtree(args.into, ignore_errors=True)
    command("dpkg", "-x", args.deb, args.into)
    program = os.path.join(args.into, "usr/bin/quarvel-quiz")
    problems.check(os.access(program, os.X_OK), f"no executable {program} in the unpacked package")


# hardening-check's checks of control-flow protection, which it runs beside those of the features
# the package promises (position-independent, stack protector, fortified functions, read-only
# relocations, immediate binding): x86 CET, and from Debian 13 on AArch64's BTI and PAC as well,
# whatever the architecture. No program linked on Debian 13 for amd64 passes the first, Debian's
# own included (the C library's start files carry no CET marking, so the linker drops it), and the
# second cannot pass on amd64.
CONTROL_FLOW_CHECKS = ("--nocfprotection", "--nobranchprotection")
# hardening-check fails a program whose calls of fortifiable functions are all unchecked, which its
# manual calls a false alarm where no call can be checked (sizes known safe when compiling, or
# unknown when running). For these functions lintian, which makes the same test, leaves them out
# for that reason (its data file binaries/hardened-functions); where these are the only ones, the
# fortify check proves nothing either way.
FORTIFY_FALSE_ALARMS = {"memcpy", "memmove", "memset", "wmemcpy", "wmemmove", "wmemset"}


def hardening(args, problems):
    program = os.path.join(args.unpacked, "usr/bin/quarvel-quiz")
    usage = subprocess.run(["hardening-check", "--help"], capture_output=True, text=True,
                           timeout=60).stdout
    skip = [option for option in CONTROL_FLOW_CHECKS if option in usage]

    verbose = subprocess.run(["hardening-check", "--verbose", *skip, program],
                             capture_output=True, text=True, timeout=120).stdout
    unprotected = set(re.findall(r"^\s+unprotected: (\S+)$", verbose, re.MULTILINE))
    if "Fortify Source functions: no, only unprotected functions found!" in verbose \
            and unprotected <= FORTIFY_FALSE_ALARMS:
        print(f"fortified functions: the program calls only {sorted(unprotected)} unchecked, which "
              f"lintian leaves out as false alarms; hardening-check runs without its fortify check")
        skip.append("--nofortify")
    done = subprocess.run(["hardening-check", *skip, program], capture_output=True, text=True,
                          timeout=120)
    print(f"hardening-check {' '.join(skip)}: {done.stdout.strip()}")
    problems.check(done.returncode == 0,
                   f"hardening-check finds the program unhardened:\n{verbose.strip()}")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--deb", required=True)
    parser.add_argument("--version", required=True)
    checks = parser.add_subparsers(dest="check", required=True)
    checks.add_parser("control")
    checks.add_parser("files")
    checks.add_parser("lintian").add_argument("--scratch", required=True)
    checks.add_parser("unpack").add_argument("into")
    checks.add_parser("hardening").add_argument("unpacked")
    args = parser.parse_args()

    # Every check names every fault it finds, not only the first.
    problems = Faults()

    def check():
        problems.require(os.path.isfile(args.deb), f"no package at {args.deb}")
        {"control": check_control, "files": check_files, "lintian": check_lintian,
         "unpack": unpack, "hardening": hardening}[args.check](args, problems)

    return report(f"package_{args.check}", check, problems)


if __name__ == "__main__":
    sys.exit(main())
