"""The program's accessible objects as the accessibility bus lists them, for the e2e tests that
read the window as a screen reader does."""
import pyatspi


def application_of(pid):
    """The accessible application of the process, or None while it is not on the bus."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def descendants(node):
    """Every accessible object below the node, depth first."""
    found = []
    for child in node:
        if child is not None:
            found.append(child)
            found.extend(descendants(child))
    return found
