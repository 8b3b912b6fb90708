"""What the story's content asks for: sprite names, sound names, animations.

Reads the CSV sources of assets/content/: SourceList maps picture codes to
sprite names; the chapter node tables name backgrounds, music and effects in
their command slots; picture, artifact and animation nodes name theirs in
their line (the Chat{N}KOR tables). The catalogues lend each picture an
English caption (a route's title, an achievement's name...), which the
painters read for words to draw.
"""
import csv
import glob
import os
import re

ATLASES = ["Achievement", "ImagesAlpha", "ImagesNotAlpha", "Profile", "Thumbnail", "ChatViewBg", "Timeline", "Icon"]
FOLDER_ATLAS = {"Images": "ImagesNotAlpha", "Artifacts": "ImagesAlpha", "Artifact": "ImagesAlpha",
                "Animations": "ImagesAlpha"}

# Node types whose line is a picture or clip name, and command numbers.
IMAGE, ARTIFACT, IMAGE_POPUP, ANIMATION = 6, 7, 9, 3
PLAY, SET = 5, 4
P_BGM, P_EFM, P_BG = 8, 9, 18
LANG_COLUMNS = ["kor", "eng", "cnt", "jpn", "tha", "esp", "rus", "ger", "fre", "tur", "prt", "idn", "vnm", "cns"]


def read_csv(folder, name):
    path = os.path.join(folder, name + ".csv")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8-sig", newline="") as f:
        return list(csv.DictReader(f))


def short_name(raw):
    return raw.rsplit("/", 1)[-1]


class Content:
    def __init__(self, folder):
        self.folder = folder
        self.sprites = {}      # short name -> dict(atlas, hint, uses)
        self.sounds = {}       # name -> set of uses ("bgm", "efm")
        self.animations = {}   # clip name -> hint
        self.warnings = []
        self.texts = {}
        for r in read_csv(folder, "LanguageKOR"):
            try:
                self.texts[int(r["num"])] = r.get("eng", "")
            except (KeyError, ValueError):
                pass
        self.source = {}
        for r in read_csv(folder, "SourceList"):
            try:
                self.source[int(r["Num"])] = r["Image"].strip()
            except (KeyError, ValueError):
                continue
        self._catalogues()
        for code, raw in sorted(self.source.items()):
            self.add_sprite(raw, self.hints.get(code, ""), "SourceList")
        self._chapters()

    # -- sprites -------------------------------------------------------------
    def add_sprite(self, raw, hint="", use="", atlas=None):
        if not raw:
            return
        name = short_name(raw)
        folder = raw.rsplit("/", 1)[0] if "/" in raw else ""
        if atlas is None:
            atlas = folder if folder in ATLASES else FOLDER_ATLAS.get(folder)
        entry = self.sprites.get(name)
        if entry is None:
            self.sprites[name] = dict(atlas=atlas, hint=hint, uses={use} if use else set())
        else:
            entry["uses"].add(use)
            if hint and not entry["hint"]:
                entry["hint"] = hint
            if entry["atlas"] is None:
                entry["atlas"] = atlas

    def _text(self, code):
        try:
            return self.texts.get(int(code), "")
        except (TypeError, ValueError):
            return ""

    def _catalogues(self):
        """A caption per picture code, from the record that shows the picture."""
        hints = {}

        def put(code, text):
            try:
                code = int(code)
            except (TypeError, ValueError):
                return
            if code and text and code not in hints:
                hints[code] = text

        for r in read_csv(self.folder, "Achievement"):
            put(r.get("exclusiveThumbnail"), self._text(r.get("informationCode")) + " " + self._text(r.get("discriptionCode")))
            put(r.get("imageCode"), self._text(r.get("informationCode")))
        for r in read_csv(self.folder, "History"):
            put(r.get("imageCode"), self._text(r.get("titleCode")) + " " + self._text(r.get("informationCode")))
        for r in read_csv(self.folder, "Route"):
            put(r.get("imageID"), self._text(r.get("titleID")))
        for r in read_csv(self.folder, "Timeline"):
            put(r.get("imageID"), self._text(r.get("titleID")))
        for r in read_csv(self.folder, "End"):
            put(r.get("imageCode"), self._text(r.get("num")) + " " + self._text(r.get("subtitleCode")))
        for r in read_csv(self.folder, "Prologue"):
            put(r.get("imageCode"), self._text(r.get("titleCode")) + " " + self._text(r.get("subtitleCode")))
        for r in read_csv(self.folder, "Information"):
            put(r.get("iconCode"), self._text(r.get("content")))
        for r in read_csv(self.folder, "Character"):
            put(r.get("profileImageCode"), self._text(r.get("nameCode")))
            put(r.get("wallpaperImageCode"), self._text(r.get("nameCode")))
        for r in read_csv(self.folder, "End"):
            bgm = (r.get("bgm") or "").strip()
            if bgm:
                self.add_sound(bgm, "bgm")
        for r in read_csv(self.folder, "Prologue"):
            bgm = (r.get("bgm") or "").strip()
            if bgm:
                self.add_sound(bgm, "bgm")
        self.hints = hints

    # -- story nodes ---------------------------------------------------------
    def add_sound(self, name, use):
        self.sounds.setdefault(name, set()).add(use)

    def _chapters(self):
        files = glob.glob(os.path.join(self.folder, "ChatData*.csv"))
        chapters = sorted(int(m.group(1)) for f in files
                          if (m := re.match(r"ChatData(\d+)\.csv$", os.path.basename(f))))
        for n in chapters:
            lines = {}
            for r in read_csv(self.folder, f"Chat{n}KOR"):
                lines[r.get("num", "")] = r
            for r in read_csv(self.folder, f"ChatData{n}"):
                try:
                    kind = int(r["type"])
                except (KeyError, ValueError):
                    continue
                for i in range(1, 5):
                    cmd, par, val = r.get(f"command{i}", "0"), r.get(f"param{i}", "0"), (r.get(f"value{i}") or "").strip()
                    if cmd == str(PLAY) and par in (str(P_BGM), str(P_EFM)) and val:
                        self.add_sound(val, "bgm" if par == str(P_BGM) else "efm")
                    if cmd == str(SET) and par == str(P_BG) and val:
                        self.add_sprite(val, "", f"ChatData{n}:{r['num']}", atlas="ChatViewBg")
                if kind in (IMAGE, ARTIFACT, IMAGE_POPUP, ANIMATION):
                    line = lines.get(r["num"])
                    if line is None:
                        self.warnings.append(f"Chat{n}KOR: no line for picture node {r['num']}")
                        continue
                    values = {(line.get(c) or "").strip() for c in LANG_COLUMNS} - {""}
                    if len(values) != 1:
                        self.warnings.append(f"Chat{n}KOR:{r['num']}: the picture name differs between columns: "
                                             + ", ".join(sorted(values)))
                    value = (line.get("kor") or "").strip() or (sorted(values)[0] if values else "")
                    if not value:
                        continue
                    where = f"ChatData{n}:{r['num']}"
                    if kind == ANIMATION:
                        self.animations[short_name(value)] = where
                    elif kind == ARTIFACT:
                        self.add_sprite(value, "", where, atlas="ImagesAlpha")
                    else:
                        self.add_sprite(value, "", where, atlas="ImagesNotAlpha")


def listed_names(folder):
    """The names the story's README asks the art for (backticked, in its
    "Pictures, sounds and animations" section), as short names."""
    path = os.path.join(folder, "README.md")
    if not os.path.exists(path):
        return set()
    text = open(path, encoding="utf-8").read()
    start = text.find("## Pictures, sounds and animations")
    if start < 0:
        return set()
    end = text.find("\n## ", start + 1)
    section = text[start:end if end > 0 else len(text)]
    names = set()
    for token in re.findall(r"`([^`]+)`", section):
        token = token.strip()
        if re.fullmatch(r"[A-Za-z0-9_/]+", token) and "_" in token:
            names.add(short_name(token))
    return names
