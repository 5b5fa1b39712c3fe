"""JSON for people: anything that fits on a line stays on one line, the rest opens up.

A scene file is read by authors and by reviewers of its diffs, so a component entry or a short
list reads best on one line, while objects with children open up, one entry a line.
"""

import json

WIDTH = 100


def dumps(value, indent=0, used=0):
    """`value` as JSON text; `indent` is the nesting's indentation, `used` the characters that
    already stand on the value's first line."""
    flat = json.dumps(value, ensure_ascii=False)
    if used + len(flat) <= WIDTH or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + dumps(v, indent + 2, len(pad)) for v in value]
    else:
        items = []
        for key, v in value.items():
            head = pad + json.dumps(key, ensure_ascii=False) + ": "
            items.append(head + dumps(v, indent + 2, len(head)))
    open_, close = ("[", "]") if isinstance(value, list) else ("{", "}")
    return open_ + "\n" + ",\n".join(items) + "\n" + " " * indent + close
