#!/usr/bin/env python3
# Writes fuzz/json.dict: JSON tokens, numbers at the edges the loaders check, and every key and
# short string value of data/ (component types, field names, enumeration values, asset paths), so
# that mutations read as the game's own files and get past the parser into the loaders.
import glob, json, os, sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
keys, strings = set(), set()

def walk(v):
    if isinstance(v, dict):
        for k, x in v.items():
            keys.add(k)
            walk(x)
    elif isinstance(v, list):
        for x in v:
            walk(x)
    elif isinstance(v, str) and len(v) <= 40 and "\n" not in v:
        strings.add(v)

for f in glob.glob(os.path.join(root, "data", "**", "*.json"), recursive=True):
    walk(json.load(open(f)))
keys |= {"events", "t", "button", "axis", "key", "mouse", "pointer", "action", "value", "releaseAll", "comment",
         "quickSaveSlot", "storeUrl", "bannerAdUnitId", "interstitialAdUnitId", "placementGameIdAndroid",
         "placementGameIdIos", "start", "scenes", "file"}
strings |= {"tap", "press", "release", "repeat", "once", "Shoot", "Reload", "Fire2", "Jump", "Ammo", "Cancel", "Enter",
            "Horizontal", "Vertical", "mouseX", "mouseY", "Alpha1", "Space", "F1", "float", "bool", "trigger", "*"}

def esc(s):
    return s.replace("\\", "\\\\").replace('"', '\\"')

lines = ["# JSON tokens and the names the loaders know: keys, component types, field names and values",
         "# taken from data/ (regenerate with python3 fuzz/make-dict.py)."]
for t in ["{", "}", "[", "]", ":", ",", '"', "true", "false", "null", "0", "-1", "1e309", "-1e309", "1e39",
          "2147483648", "9223372036854775808", "18446744073709551616", "0.5", "1e-30", '""']:
    lines.append('"%s"' % esc(t))
lines += ['"\\"%s\\":"' % esc(k) for k in sorted(keys)]
lines += ['"\\"%s\\""' % esc(v) for v in sorted(strings)]
open(os.path.join(root, "fuzz", "json.dict"), "w").write("\n".join(lines) + "\n")
print(f"fuzz/json.dict: {len(lines) - 2} entries", file=sys.stderr)
