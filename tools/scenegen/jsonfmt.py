"""JSON for people: anything that fits on a line stays on one line, the rest opens up.

A scene file is read by authors and by reviewers of its diffs, so a component entry or a short
list reads best on one line, while objects with children open up, one entry a line. A long list
of numbers or points (a hit shape's outline) fills its lines instead.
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
    if isinstance(value, list) and all(_is_numbers(v) for v in value):
        # A long run of numbers or points (an outline) fills its lines instead of taking one
        # line per entry: it is read as a shape, not entry by entry.
        lines, line = [], ""
        for v in value:
            text = json.dumps(v)
            # The line grows by ", " and the entry, and ends with a comma.
            if line and len(pad) + len(line) + 2 + len(text) + 1 > WIDTH:
                lines.append(pad + line + ",")
                line = text
            else:
                line = line + ", " + text if line else text
        return "[\n" + "\n".join(lines + [pad + line]) + "\n" + " " * indent + "]"
    if isinstance(value, list):
        items = [pad + dumps(v, indent + 2, len(pad)) for v in value]
    else:
        items = []
        for key, v in value.items():
            head = pad + json.dumps(key, ensure_ascii=False) + ": "
            items.append(head + dumps(v, indent + 2, len(head)))
    open_, close = ("[", "]") if isinstance(value, list) else ("{", "}")
    return open_ + "\n" + ",\n".join(items) + "\n" + " " * indent + close


def _is_numbers(value):
    """A number, or a list of numbers such as a point."""
    if isinstance(value, list):
        return bool(value) and all(_is_numbers(v) and not isinstance(v, list) for v in value)
    return isinstance(value, (int, float)) and not isinstance(value, bool)
