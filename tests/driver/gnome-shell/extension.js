// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the tests ask the shell and no public interface of it tells: every window it shows, where
// (the frame, which the game's own title bar is part of), whose dialog it is and whether the
// shell attached it to that window, and which has the focus. Loaded into the test's private shell
// only (driver/desktops.py), as the session's only extension.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

const INTERFACE = `<node>
  <interface name="org.quarvel.QuizTests">
    <method name="Windows"><arg type="s" direction="out"/></method>
  </interface>
</node>`;

function rect(r) {
    return [r.x, r.y, r.width, r.height];
}

export default class QuizTests extends Extension {
    enable() {
        // A window counts once the shell has placed and shown it: before, its frame may not be
        // its own yet.
        this._shown = new WeakSet();
        this._created = global.display.connect('window-created', (display, window) => {
            window.connect('shown', () => this._shown.add(window));
        });
        this._object = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
        this._object.export(Gio.DBus.session, '/org/quarvel/QuizTests');
    }

    disable() {
        global.display.disconnect(this._created);
        this._object.unexport();
        this._object = null;
    }

    // As JSON: {overview: shown or not, display: the X display of its Xwayland or null,
    // windows: [{id, title, pid, frame, parent, attached, focus}]} of the windows shown, parent
    // being the id of the window this one is a dialog of, or null.
    Windows() {
        const windows = global.get_window_actors().map(actor => actor.meta_window)
            .filter(w => this._shown.has(w)).map(w => ({
            id: String(w.get_id()),
            title: w.get_title(),
            pid: w.get_pid(),
            frame: rect(w.get_frame_rect()),
            parent: w.get_transient_for() ? String(w.get_transient_for().get_id()) : null,
            attached: w.is_attached_dialog(),
            focus: w.has_focus(),
        }));
        return JSON.stringify({overview: Main.overview.visible, display: GLib.getenv('DISPLAY'),
            windows});
    }
}
