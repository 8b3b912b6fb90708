#!/usr/bin/env python3
"""Author's check of the sample game's CSV sources.

Run from anywhere: python3 assets/content/check_content.py [DIR]
Prints one line per problem as "file:row: message" and exits with 1 when any
was found. It checks what the content compiler cannot see from one cell: the
story graph, the references between tables and the fourteen text columns.
"""
import csv
import os
import re
import sys

LANGS = ["kor", "eng", "cnt", "jpn", "tha", "esp", "rus", "ger", "fre", "tur", "prt", "idn", "vnm", "cns"]
CHAPTER = 10000000
# node types
BLANK, DIALOG, MONOLOG, ANIMATION, SELECT, SYSTEM, IMAGE, ARTIFACT, STAT, IMAGE_POPUP, BLANK_SOUND, FOCUSED, SYSTEM2, SELECT3, SELECT4 = range(15)
CHOICES = {SELECT: 2, SELECT3: 3, SELECT4: 4}
SILENT = {BLANK, STAT, BLANK_SOUND}
CONDITIONS = {1, 9, 10, 11, 12, 13}          # Contains, Is, Bigger, BiggerOrEqual, Less, LessOrEqual
COMPARISONS = {9, 10, 11, 12, 13}
SHOW, UNLOCK, DISABLE, SET, ADD, SUB, PLAY, STOP, INSERT, PARAM, TRANSITE = 3, 2, 17, 4, 7, 8, 5, 6, 16, 18, 14
P_EVENT, P_ACH, P_HIST, P_END, P_DREAM, P_DEATH, P_ROUTE, P_BGM, P_EFM, P_CHAR, P_C2C = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11
P_PROLOGUE, P_DREAM2, P_PUSH, P_ACHHINT, P_HISTHINT, P_CHARINFO, P_BG = 12, 13, 14, 15, 16, 17, 18

problems = []


def report(where, msg):
    problems.append(f"{where}: {msg}")


def read(folder, name, required=True):
    path = os.path.join(folder, name + ".csv")
    if not os.path.exists(path):
        if required:
            report(name + ".csv", "file is missing")
        return []
    with open(path, encoding="utf-8-sig", newline="") as f:
        rows = list(csv.reader(f))
    header, body = rows[0], rows[1:]
    out = []
    for i, r in enumerate(body, start=2):
        if len(r) != len(header):
            report(f"{name}.csv:{i}", f"{len(r)} cells, header has {len(header)}")
            continue
        d = dict(zip(header, r))
        d["_where"] = f"{name}.csv:{i}"
        out.append(d)
    return out


def ids(rows, key, name):
    seen = {}
    for r in rows:
        try:
            k = int(r[key])
        except ValueError:
            report(r["_where"], f"{key} is not a number")
            continue
        if k in seen:
            report(r["_where"], f"{name} id {k} repeats {seen[k]['_where']}")
        seen[k] = r
    return seen


def num(s):
    s = s.strip()
    return int(s) if re.fullmatch(r"[+-]?\d+", s) else None


def pair(s):
    parts = s.split(",")
    if len(parts) != 2:
        return None
    a, b = num(parts[0]), num(parts[1])
    return None if a is None or b is None else (a, b)


def texts_complete(rows, table):
    for r in rows:
        for lang in LANGS:
            if not r[lang].strip():
                report(r["_where"], f"{table} {r['num']} is empty in column {lang}")


def main(folder):
    lang = ids(read(folder, "LanguageKOR"), "num", "text")
    texts_complete(lang.values(), "text")
    source = ids(read(folder, "SourceList"), "Num", "picture")
    chars = ids(read(folder, "Character"), "num", "character")
    ach = ids(read(folder, "Achievement"), "num", "achievement")
    hist = ids(read(folder, "History"), "num", "history")
    routes = ids(read(folder, "Route"), "num", "route")
    ends = ids(read(folder, "End"), "num", "outcome")
    events = ids(read(folder, "Events"), "num", "event")
    infos = ids(read(folder, "Information"), "num", "note")
    checkpoints = ids(read(folder, "Checkpoint"), "num", "checkpoint")
    timeline = ids(read(folder, "Timeline"), "num", "timeline box")
    prologue = ids(read(folder, "Prologue"), "num", "prologue")
    notes = ids(read(folder, "Notification"), "num", "notification")
    read(folder, "Credit")
    read(folder, "PR")
    settings = read(folder, "SettingValue")

    def text(where, code, what):
        if code not in lang:
            report(where, f"{what} {code} has no text")

    def picture(where, code, what):
        if code not in source:
            report(where, f"{what} {code} has no picture")

    for run, table, first in ((ach, "achievement", 2000), (hist, "history", 23000)):
        keys = sorted(run)
        if keys and keys != list(range(first, first + len(keys))):
            report(table, f"ids are not one run from {first}: {keys}")
    if sorted(chars) != list(range(len(chars))):
        report("Character.csv", "character ids must run from 0 (they index the progress store)")
    for k, r in chars.items():
        for f in ("nameCode", "notiTextID", "infoTextID"):
            text(r["_where"], int(r[f]), f)
        for f in ("profileImageCode", "wallpaperImageCode"):
            picture(r["_where"], int(r[f]), f)
    for k, r in ach.items():
        for f in ("informationCode", "discriptionCode", "HintCode"):
            text(r["_where"], int(r[f]), f)
        picture(r["_where"], int(r["exclusiveThumbnail"]), "exclusiveThumbnail")
        if int(r["imageCode"]):
            picture(r["_where"], int(r["imageCode"]), "imageCode")
    for k, r in hist.items():
        text(r["_where"], k, "history title")
        for f in ("informationCode", "titleCode", "hintCode"):
            text(r["_where"], int(r[f]), f)
        picture(r["_where"], int(r["imageCode"]), "imageCode")
    for k, r in routes.items():
        text(r["_where"], int(r["titleID"]), "titleID")
        picture(r["_where"], int(r["imageID"]), "imageID")
    for k, r in infos.items():
        text(r["_where"], int(r["content"]), "content")
        if int(r["Character"]) not in chars:
            report(r["_where"], f"note of unknown character {r['Character']}")
        if int(r["type"]) == 0:
            picture(r["_where"], int(r["iconCode"]), "iconCode")
    for k, r in events.items():
        text(r["_where"], int(r["informationCode"]), "informationCode")
    for k, r in timeline.items():
        text(r["_where"], int(r["titleID"]), "titleID")
        picture(r["_where"], int(r["imageID"]), "imageID")
        if int(r["type"]) not in (0, 1, 2):
            report(r["_where"], "type must be 0, 1 or 2")
    for k, r in prologue.items():
        text(r["_where"], int(r["titleCode"]), "titleCode")
        text(r["_where"], int(r["subtitleCode"]), "subtitleCode")
        picture(r["_where"], int(r["imageCode"]), "imageCode")
    for k, r in notes.items():
        picture(r["_where"], int(r["iconCode"]), "iconCode")
        for c in r["contentCodes"].split(","):
            if c.strip():
                text(r["_where"], int(c), "contentCodes")
    keys = {s["key"].strip() for s in settings}
    for key in ("USER_TICKET_DEFAULT_AMOUNT", "REWARDED_AD_REWARD_TICKET_AMOUNT", "DEFAULT_GAME_SPEED"):
        if key not in keys:
            report("SettingValue.csv", f"setting {key} is missing")
    for code in (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 20, 22, 23, 24, 25, 27, 28, 29, 30, 31, 32, 33,
                 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 49, 56, 57, 59, 60, 61, 62, 63, 64, 65, 67, 69,
                 72, 73, 204, 208, 10735, 10736, 10737):
        text("LanguageKOR.csv", code, "UI text")
    if "(" not in lang.get(46, {}).get("eng", "("):
        report("LanguageKOR.csv", "text 46 needs a \"(\" before its amount (the store cuts the label there)")

    # story
    nodes, lines = {}, {}
    for c in range(1, 17):
        for r in read(folder, f"ChatData{c}", required=c <= 6):
            n = num(r["num"])
            if n is None or n // CHAPTER != c:
                report(r["_where"], f"node {r['num']} does not belong to chapter {c}")
                continue
            if n in nodes:
                report(r["_where"], f"node {n} repeats")
            nodes[n] = r
        for r in read(folder, f"Chat{c}KOR", required=c <= 6):
            n = int(r["num"])
            if n in lines:
                report(r["_where"], f"line {n} repeats")
            lines[n] = r
    texts_complete(lines.values(), "line")
    for c in range(1, 7):
        if c * CHAPTER + 100 not in nodes or c * CHAPTER + 100 not in lines:
            report(f"ChatData{c}.csv", f"chapter {c} needs node {c * CHAPTER + 100} with a line")

    edges = {}
    for n, r in nodes.items():
        w = r["_where"]
        typ = int(r["type"])
        nxt = [int(x) for x in r["nextIndices"].split(",") if x.strip()]
        edges[n] = [x for x in nxt if x]
        slots = [(int(r[f"command{i}"]), int(r[f"param{i}"]), r[f"value{i}"]) for i in range(1, 5)]
        for x in nxt:
            if x and x not in nodes:
                report(w, f"next id {x} names no node")
        if typ in CHOICES:
            options = lines.get(n, {}).get("eng", "").split("/")
            if len(options) != CHOICES[typ]:
                report(w, f"choice of type {typ} has {len(options)} options")
            for lang_ in LANGS:
                if n in lines and len(lines[n][lang_].split("/")) != CHOICES[typ]:
                    report(w, f"options in column {lang_} do not match the choice type")
            costs = [num(x) for x in slots[0][2].split(",")]
            if len(costs) != CHOICES[typ] or None in costs or any(c not in range(5) for c in costs):
                report(w, f"cost list '{slots[0][2]}' does not match the options")
            want = 4 if typ == SELECT else CHOICES[typ]
            if len(nxt) != want:
                report(w, f"choice lists {len(nxt)} next ids, needs {want}")
            if any(x // CHAPTER != n // CHAPTER for x in nxt if x):
                report(w, "a choice must lead within its chapter")
        else:
            conditional = any(cmd in CONDITIONS for cmd, _, _ in slots)
            if conditional and len(nxt) < 2 and r["selectIndexRandom"] != "1":
                report(w, "conditions can fail but the node lists fewer than two next ids")
        if typ not in SILENT and n not in lines:
            report(w, f"node of type {typ} has no line")
        for i, (cmd, par, val) in enumerate(slots, start=1):
            where = f"{w}: slot {i}"
            if typ in CHOICES and i == 1:
                continue
            v = num(val)
            if cmd in COMPARISONS and par in (P_CHAR, P_C2C):
                p = pair(val)
                if p is None:
                    report(where, f"'{val}' is not a pair")
                else:
                    for c in (p if par == P_C2C else p[:1]):
                        if c not in chars:
                            report(where, f"unknown character {c}")
            if cmd == 1:
                if v is None:
                    report(where, f"'{val}' is not a number")
                else:
                    table = {P_EVENT: events, P_ACH: ach, P_HIST: hist, P_ROUTE: routes, P_CHAR: chars}.get(par)
                    if table is not None and v not in table:
                        report(where, f"tests unknown id {v}")
            if cmd == UNLOCK:
                table = {P_ACH: ach, P_HIST: hist, P_CHAR: chars, P_ACHHINT: ach, P_HISTHINT: hist, P_CHARINFO: infos}.get(par)
                if table is not None and v not in table:
                    report(where, f"unlocks unknown id {val}")
            if cmd == DISABLE and par in (P_CHAR, P_HIST) and v not in (chars if par == P_CHAR else hist):
                report(where, f"disables unknown id {val}")
            if cmd in (SET, ADD, SUB) and par == P_EVENT and v is not None and v not in events:
                report(where, f"event {v} is not in the event table")
            if cmd in (ADD, SUB) and par == P_EVENT and v is None and n not in events:
                report(where, f"event {n} (this node) is not in the event table")
            if cmd == SET and par == P_ROUTE and v not in routes:
                report(where, f"unknown route {val}")
            if cmd in (SET, ADD, SUB) and par == P_CHAR:
                p = pair(val)
                if p is None or p[0] not in chars:
                    report(where, f"'{val}' is not a character and an amount")
            if cmd == SHOW and par in (P_END, P_DREAM, P_DEATH, P_DREAM2):
                if v not in ends:
                    report(where, f"outcome {val} has no End record")
                elif par != P_DREAM2 and nxt:
                    report(where, "an outcome node must end the walk (no next id)")
            if cmd == SHOW and par == P_DEATH and v is not None:
                text(where, v, "death title")
            if cmd == SHOW and par == P_PUSH:
                text(where, v, "notice")
            if cmd == SHOW and par == P_PROLOGUE and v not in prologue:
                report(where, f"unknown prologue {val}")
            if cmd == INSERT and (v is None or v not in chars):
                report(where, f"Insert names no character: '{val}'")
            if cmd == PARAM:
                if i != 1 or typ != FOCUSED:
                    report(where, "Param belongs in slot 1 of a focused line")
                if v not in source:
                    report(where, f"profile picture {val} has no picture")
            if cmd == INSERT and i != 1:
                report(where, "Insert must be in slot 1")
            if cmd == TRANSITE and v is None:
                report(where, "Transite needs a preset number")
            if cmd in (PLAY,) and not val.strip():
                report(where, "Play needs a sound name")
            if cmd == SET and par == P_BG and not val.strip():
                report(where, "Set Background needs a picture name")
        if int(r["thumbnail"]) and int(r["thumbnail"]) not in source:
            report(w, f"thumbnail {r['thumbnail']} has no picture")
        if int(r["nameCode"]):
            text(w, int(r["nameCode"]), "nameCode")

    # every node of a chapter must be reachable from its first node
    for c in range(1, 17):
        start = c * CHAPTER + 100
        if start not in nodes:
            continue
        seen, todo = set(), [start]
        while todo:
            x = todo.pop()
            if x in seen or x not in nodes:
                continue
            seen.add(x)
            todo += [y for y in edges[x] if y // CHAPTER == c]
        for n in nodes:
            if n // CHAPTER == c and n not in seen:
                report(nodes[n]["_where"], f"node {n} cannot be reached from {start}")

    for k, r in ends.items():
        if int(r["resetID"]) not in nodes:
            report(r["_where"], f"resetID {r['resetID']} names no node")
        text(r["_where"], int(r["subtitleCode"]), "subtitleCode")
        text(r["_where"], k, "title")
        picture(r["_where"], int(r["imageCode"]), "imageCode")
    for k, r in checkpoints.items():
        if int(r["resetID"]) not in nodes:
            report(r["_where"], f"resetID {r['resetID']} names no node")
        if int(r["routeID"]) not in routes:
            report(r["_where"], f"unknown route {r['routeID']}")
        text(r["_where"], int(r["titleID"]), "titleID")
        for e in r["events"].split(","):
            if e.strip() and int(e) not in events:
                report(r["_where"], f"unknown event {e}")
        for e in r["charaterDisable"].split(","):
            if e.strip() and int(e) not in chars:
                report(r["_where"], f"unknown character {e}")
        for e in r["historyDisable"].split(","):
            if e.strip() and int(e) not in hist:
                report(r["_where"], f"unknown history entry {e}")
    for k in (37, 38, 39):
        if k not in checkpoints:
            report("Checkpoint.csv", f"checkpoint {k} (a restart of the ending list) is missing")

    for p in problems:
        print(p)
    print(f"{len(nodes)} nodes, {len(lines)} lines, {len(lang)} texts, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))))
