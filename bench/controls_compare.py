#!/usr/bin/python3
"""Window list and accessibility-layer figures on a private virtual desktop, next to a pyatspi
walk of the same tree in the same run. Run through bench/controls_compare.sh (it starts the desktop).

Prints: list_windows latency with 20 windows; frontPid and focusedControl latency; the time to
read the widget factory's whole tree (role, name, states, extents of each element) through our
layer and through pyatspi, and their ratio; then, with every page of the factory opened (its
largest tree), "get_accessibility_tree" and a "find_element" for a control deep in it through
zandrel-desk, each next to the same walk in pyatspi, interleaved: the same elements visited in the
same order, the same facts read of each, and the search going on until 25 matches or 1500 elements,
as find_element does."""

import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests"))
from deskclient import Desk, Probe  # noqa: E402

import pyatspi  # noqa: E402

ROUNDS = int(os.environ.get("ROUNDS", "7"))
LISTED = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT,
          pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_LABEL,
          pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_BAR, pyatspi.ROLE_LINK,
          pyatspi.ROLE_TABLE_ROW, pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_SLIDER,
          pyatspi.ROLE_IMAGE, pyatspi.ROLE_ICON, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_LIST_ITEM,
          pyatspi.ROLE_HEADING, pyatspi.ROLE_PASSWORD_TEXT}


def median_ms(samples):
    return statistics.median(samples) * 1000


def pyatspi_walk(accessible, depth=0):
    accessible.getRole()
    accessible.name
    accessible.getState().getStates()
    try:
        accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except NotImplementedError:
        pass
    count = 1
    if depth < 14:
        for child in accessible:
            if child is not None:
                count += pyatspi_walk(child, depth + 1)
    return count


def pyatspi_tree_lines(window):
    """What get_accessibility_tree reads: breadth-first, depth <= 14, role and name of every element,
    states and extents of the ones with a name or a listed role."""
    queue, lines = [(window, 0)], 0
    while queue:
        accessible, depth = queue.pop(0)
        if depth >= 1:
            role, name = accessible.getRole(), accessible.name
            accessible.getState().getStates()
            if name or role in LISTED:
                try:
                    accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    lines += 1
                except NotImplementedError:
                    pass
        if depth < 14:
            queue.extend((child, depth + 1) for child in accessible if child is not None)
    return lines


TEXT_VALUE = {pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT, pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC, pyatspi.ROLE_HEADING,
              pyatspi.ROLE_PARAGRAPH, pyatspi.ROLE_LINK, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_COMBO_BOX,
              pyatspi.ROLE_CAPTION, pyatspi.ROLE_DOCUMENT_TEXT}


def pyatspi_find(window, query):
    """What find_element reads: breadth-first over at most 1500 elements to depth 20, until 25 match;
    of each its role, states and extents, and of each on screen its name, description, identifier,
    attributes and text: the match text is built from them."""
    queue, matches, visited = [(window, 0)], [], 0
    while queue and visited < 1500 and len(matches) < 25:
        accessible, depth = queue.pop(0)
        visited += 1
        role = accessible.getRole()
        accessible.getState().getStates()
        try:
            extents = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            if extents.width > 0 and extents.height > 0:
                accessible.getAttributes()  # where the identifier falls back to
                text = [accessible.name, accessible.description, accessible.accessibleId or ""]
                if role in TEXT_VALUE:
                    try:
                        text.append(accessible.queryText().getText(0, -1))
                    except NotImplementedError:
                        pass
                if query in " ".join(text).lower():
                    matches.append(accessible)
        except NotImplementedError:
            pass
        if depth < 20:
            queue.extend((child, depth + 1) for child in accessible if child is not None)
    return matches


def factory_window(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return [w for w in app if w is not None]
    raise SystemExit("the widget factory is not on the accessibility bus")


def timed(action):
    start = time.perf_counter()
    result = action()
    return time.perf_counter() - start, result


def largest_tree(pid, handle):
    with Desk() as desk:
        # Every page opened once, so the factory has built all its controls; the last one stays.
        for page in ("page 2", "page 3"):
            found = desk.result("find_element", handle=handle, query=page)["matches"].split("\n")[0]
            desk.result("click_element", id=int(found[1:found.index("]")]))
            time.sleep(1)
        desk.result("focus_window", handle=handle)
        lines = desk.result("get_accessibility_tree", handle=handle, limit=5000)["elements"].split("\n")
        deep = lines[-1].split('"')[1].lower() if '"' in lines[-1] else None
        window = factory_window(pid)[0]
        tree, peer_tree, find, peer_find = [], [], [], []
        for _ in range(ROUNDS):
            tree.append(timed(lambda: desk.result("get_accessibility_tree", handle=handle, limit=5000))[0])
            took, count = timed(lambda: pyatspi_tree_lines(window))
            peer_tree.append(took)
            if deep:
                find.append(timed(lambda: desk.result("find_element", handle=handle, query=deep))[0])
                peer_find.append(timed(lambda: pyatspi_find(window, deep))[0])
        load = os.getloadavg()[0]
        ratio = statistics.median(peer_tree) / statistics.median(tree)
        print(f"get_accessibility_tree, largest page ({len(lines)} lines; pyatspi {count}): "
              f"ours {median_ms(tree):.1f} ms, pyatspi {median_ms(peer_tree):.1f} ms, ratio {ratio:.2f}, load {load:.1f}")
        print(f"ROW get_accessibility_tree, widget factory's largest page|{median_ms(tree):.1f} ms|"
              f"{median_ms(peer_tree):.1f} ms (pyatspi)|{ratio:.1f}|>= 5x faster|{'yes' if ratio >= 5 else 'no'}")
        if deep:
            ratio = statistics.median(peer_find) / statistics.median(find)
            print(f"find_element {deep!r} (the last line of the tree): ours {median_ms(find):.1f} ms, "
                  f"pyatspi {median_ms(peer_find):.1f} ms, ratio {ratio:.2f}, load {load:.1f}")
            print(f"ROW find_element, a control deep in that page|{median_ms(find):.1f} ms|"
                  f"{median_ms(peer_find):.1f} ms (pyatspi)|{ratio:.1f}|>= 5x faster|{'yes' if ratio >= 5 else 'no'}")


def main():
    probe = Probe()
    extra = [subprocess.Popen(["zenity", "--info", f"--title=Window {i}", f"--text=filler {i}"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for i in range(18)]
    try:
        with Desk() as desk:
            deadline = time.monotonic() + 30
            while len(desk.result("list_windows")["windows"]) < 20 and time.monotonic() < deadline:
                time.sleep(0.2)
            windows = desk.result("list_windows")["windows"]
            samples = []
            for _ in range(100):
                start = time.perf_counter()
                desk.result("list_windows")
                samples.append(time.perf_counter() - start)
            print(f"list_windows, {len(windows)} windows: median {median_ms(samples):.2f} ms, "
                  f"max {max(samples) * 1000:.2f} ms (100 requests, protocol included)")
            factory = next(w for w in windows if w["process"] == "Widget Factory")
            desk.result("focus_window", handle=factory["handle"])

        front = [probe.ask(op="frontPid")["us"] for _ in range(100)]
        focused = [probe.ask(op="focused")["us"] for _ in range(30)]
        print(f"frontPid: median {statistics.median(front) / 1000:.2f} ms; "
              f"focusedControl: median {statistics.median(focused) / 1000:.2f} ms")

        pid = factory["pid"]
        ours, theirs, counts, cpu = [], [], set(), []
        slow = probe.ask(op="tree", pid=pid, batch=False)
        for _ in range(ROUNDS):
            fast = probe.ask(op="tree", pid=pid, batch=True)
            ours.append(fast["us"] / 1e6)
            cpu.append(fast["cpuUs"])
            counts.add(fast["count"])
            start = time.perf_counter()
            counts.add(sum(pyatspi_walk(w) for w in factory_window(pid)))
            theirs.append(time.perf_counter() - start)
        same = fast["tree"] == slow["tree"]
        print(f"whole tree, {sorted(counts)} elements: ours {median_ms(ours):.1f} ms (request by request "
              f"{slow['us'] / 1000:.1f} ms, same tree: {same}), pyatspi {median_ms(theirs):.1f} ms")
        print(f"ratio pyatspi / ours: {statistics.median(theirs) / statistics.median(ours):.2f}")
        print(f"our CPU per walk: {statistics.median(cpu) / 1000:.1f} ms")
        largest_tree(pid, factory["handle"])
    finally:
        probe.close()
        for proc in extra:
            proc.kill()
            proc.wait()


if __name__ == "__main__":
    main()
