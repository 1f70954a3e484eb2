"""An assistive technology's view of one running program, for the tests.

Run with the system's Python (/usr/bin/python3, where Debian's python3-pyatspi
is): `atspi_client.py PID`. It reads one JSON request a line on standard input
and answers each with one JSON line on standard output, while it records the
events the program sends (text and name changes, values, states). Objects are
found by what a screen reader user knows of them: a role and a name, inside an
object found the same way. Nothing is cached on this side: every answer is
asked of the program itself.
"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

import pyatspi  # noqa: E402

EVENTS = ["object:text-changed", "object:property-change:accessible-name",
          "object:property-change:accessible-value", "object:state-changed",
          "object:children-changed"]

recorded = []


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            app.set_cache_mask(Atspi.Cache.NONE)
            return app
    return None


def role_of(obj):
    """The standard role name (the toolkit's own may differ) and the toolkit's.
    The standard names are AT-SPI 2.46's (Debian 12): 2.56 (Debian 13) names
    the push button role "button", the same role by another name."""
    role = obj.getRole()
    name = "push button" if role == Atspi.Role.PUSH_BUTTON else Atspi.role_get_name(role)
    return name, obj.getRoleName()


def actions(obj):
    try:
        action = obj.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def states(obj):
    return sorted(pyatspi.stateToString(s) for s in obj.getState().getStates())


def extents(obj):
    try:
        box = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except NotImplementedError:
        return None
    return [box.x, box.y, box.width, box.height]


def describe(obj, depth, max_children):
    role, toolkit_role = role_of(obj)
    node = {"role": role, "toolkit_role": toolkit_role, "name": obj.name,
            "actions": actions(obj), "states": states(obj), "extents": extents(obj),
            "children": []}
    if depth > 0:
        for i in range(min(obj.childCount, max_children)):
            child = obj.getChildAtIndex(i)
            if child is not None:
                node["children"].append(describe(child, depth - 1, max_children))
    return node


def matches(obj, where):
    if "name" in where and obj.name != where["name"]:
        return False
    return "role" not in where or role_of(obj)[0] == where["role"]


def find(root, where):
    """The first object, depth first, that a selector names; `within` narrows
    the search to the objects under another one."""
    if "within" in where:
        root = find(root, where["within"])
        if root is None:
            return None
    own = {k: v for k, v in where.items() if k != "within"}
    stack = [root.getChildAtIndex(i) for i in reversed(range(root.childCount))]
    while stack:
        obj = stack.pop()
        if obj is None:
            continue
        if matches(obj, own):
            return obj
        stack.extend(obj.getChildAtIndex(i) for i in reversed(range(obj.childCount)))
    return None


def value_of(obj):
    value = obj.queryValue()
    return {"current": value.currentValue, "minimum": value.minimumValue,
            "maximum": value.maximumValue, "step": value.minimumIncrement}


def answer(request, pid):
    app = application(pid)
    if app is None:
        return {"error": "no application of that process on the accessibility bus"}
    op = request["op"]
    if op == "tree":
        return {"tree": describe(app, request.get("depth", 6), request.get("max_children", 50))}
    if op == "events":
        events = list(recorded)
        recorded.clear()
        return {"events": events}
    obj = find(app, request["where"])
    if obj is None:
        return {"found": False}
    if op == "describe":
        return {"found": True, "object": describe(obj, request.get("depth", 0), 50)}
    if op == "act":
        names = actions(obj)
        if request["action"] not in names:
            return {"found": True, "done": False, "actions": names}
        return {"found": True, "done": obj.queryAction().doAction(names.index(request["action"]))}
    if op == "value":
        return {"found": True, "value": value_of(obj)}
    if op == "set":
        obj.queryValue().currentValue = float(request["value"])
        return {"found": True}
    if op == "text":
        text = obj.queryText()
        return {"found": True, "text": text.getText(0, -1), "count": text.characterCount}
    return {"error": f"no request {op!r}"}


def record(event):
    source = event.source
    try:
        name, role = source.name, role_of(source)[0]
    except Exception:  # the source may be gone already
        name, role = None, None
    data = event.any_data
    recorded.append({"type": event.type, "name": name, "role": role, "detail1": event.detail1,
                     "data": data if isinstance(data, (str, int, float)) else None})


def serve(pid):
    def on_request(channel, condition):
        line = sys.stdin.readline()
        if not line:
            pyatspi.Registry.stop()
            return False
        try:
            reply = answer(json.loads(line), pid)
        except Exception as error:  # a broken request or a program that went away
            reply = {"error": f"{type(error).__name__}: {error}"}
        sys.stdout.write(json.dumps(reply) + "\n")
        sys.stdout.flush()
        return True

    pyatspi.Registry.registerEventListener(record, *EVENTS)
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, on_request)
    sys.stdout.write(json.dumps({"ready": True}) + "\n")
    sys.stdout.flush()
    pyatspi.Registry.start()


if __name__ == "__main__":
    serve(int(sys.argv[1]))
