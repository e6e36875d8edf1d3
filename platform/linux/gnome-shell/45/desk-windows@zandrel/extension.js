// The windows of this session for zandrel-desk, on D-Bus (GNOME Shell 45 and later: an ES module).
// Only reads, Activate and Raise: nothing here moves, resizes or closes a window.
import Gio from 'gi://Gio';
import Meta from 'gi://Meta';
import Shell from 'gi://Shell';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

const OBJECT_PATH = '/org/zandrel/Desk';
const LISTED = new Map([
    [Meta.WindowType.NORMAL, 'normal'],
    [Meta.WindowType.DIALOG, 'dialog'],
    [Meta.WindowType.MODAL_DIALOG, 'modal_dialog'],
    [Meta.WindowType.UTILITY, 'utility'],
]);

function box(rect) {
    return [rect.x, rect.y, rect.width, rect.height];
}

// A Wayland client's window exists from its first request, before Mutter places and shows it: first
// with an empty frame, then for some frames with its size at the work area's corner. Its actor is
// shown once Mutter has placed it (a minimized window's actor is hidden, but it was placed).
function shown(window) {
    const frame = window.get_frame_rect();
    const actor = window.get_compositor_private();
    return frame.width > 0 && frame.height > 0 && (window.minimized || (actor !== null && actor.visible));
}

function listedWindows() {
    const windows = global.display.list_all_windows().filter(
        w => !w.is_override_redirect() && LISTED.has(w.get_window_type()) && shown(w));
    // sort_windows_by_stacking answers bottom to top; the list is front to back.
    return global.display.sort_windows_by_stacking(windows).reverse();
}

function describe(window, tracker) {
    const app = tracker.get_window_app(window);
    const appId = app && !app.is_window_backed() ? app.get_id() : window.get_gtk_application_id() || '';
    const frame = window.get_frame_rect();
    return {
        id: window.get_id(),
        title: window.get_title() || '',
        wmClass: window.get_wm_class() || '',
        appId,
        pid: Math.max(window.get_pid(), 0),
        focused: window.has_focus(),
        minimized: window.minimized,
        frame: box(frame),
        client: box(window.frame_rect_to_client_rect(frame)),
        buffer: box(window.get_buffer_rect()),
        monitor: window.get_monitor(),
        type: LISTED.get(window.get_window_type()),
        skipTaskbar: window.is_skip_taskbar(),
    };
}

class DeskWindows {
    constructor(interfaceXml) {
        this._object = Gio.DBusExportedObject.wrapJSObject(interfaceXml, this);
        this._object.export(Gio.DBus.session, OBJECT_PATH);
    }

    destroy() {
        this._object.unexport();
    }

    get Version() {
        return 1;
    }

    List() {
        const tracker = Shell.WindowTracker.get_default();
        return JSON.stringify(listedWindows().map(w => describe(w, tracker)));
    }

    Activate(id) {
        const window = listedWindows().find(w => w.get_id() === id);
        if (!window)
            return false;
        Main.activateWindow(window, global.display.get_current_time_roundtrip());
        return true;
    }

    Raise(id) {
        const window = listedWindows().find(w => w.get_id() === id);
        if (!window)
            return false;
        window.raise();
        return true;
    }
}

export default class DeskWindowsExtension extends Extension {
    enable() {
        const [, contents] = this.dir.get_child('org.zandrel.Desk.Windows1.xml').load_contents(null);
        this._windows = new DeskWindows(new TextDecoder().decode(contents));
    }

    disable() {
        this._windows?.destroy();
        this._windows = null;
    }
}
