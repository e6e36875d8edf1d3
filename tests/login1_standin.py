#!/usr/bin/python3
"""A small org.freedesktop.login1 on the private system bus of tests/desktop --gnome.

    tests/login1_standin.py READY_FILE

GNOME Shell reads its user's sessions from logind when it starts and asks whether the machine can
suspend; later it asks for its session object (to follow locking) and for a delay inhibitor before
sleep. This answers those calls for one active local Wayland session "1" of the user running it. Every method call is
written to standard error as "login1: Interface.Method(args)", and each property the first time it is
read, which is how the desktop's log shows what the shell asked for. READY_FILE is written once the name is owned.
"""

import os
import sys

from gi.repository import Gio, GLib

SESSION_ID = "1"
SESSION_PATH = "/org/freedesktop/login1/session/_31"
USER_PATH = f"/org/freedesktop/login1/user/_{os.getuid()}"
SEAT_PATH = "/org/freedesktop/login1/seat/seat0"

INTERFACES = Gio.DBusNodeInfo.new_for_xml("""
<node>
  <interface name="org.freedesktop.login1.Manager">
    <method name="GetSession"><arg type="s" direction="in"/><arg type="o" direction="out"/></method>
    <method name="GetSessionByPID"><arg type="u" direction="in"/><arg type="o" direction="out"/></method>
    <method name="GetUser"><arg type="u" direction="in"/><arg type="o" direction="out"/></method>
    <method name="ListSessions"><arg type="a(susso)" direction="out"/></method>
    <method name="Inhibit">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="h" direction="out"/>
    </method>
    <method name="CanSuspend"><arg type="s" direction="out"/></method>
    <method name="CanHibernate"><arg type="s" direction="out"/></method>
    <method name="CanPowerOff"><arg type="s" direction="out"/></method>
    <method name="CanReboot"><arg type="s" direction="out"/></method>
    <method name="CanRebootToBootLoaderMenu"><arg type="s" direction="out"/></method>
    <method name="SetRebootToBootLoaderMenu"><arg type="t" direction="in"/></method>
    <method name="Suspend"><arg type="b" direction="in"/></method>
    <signal name="PrepareForSleep"><arg type="b"/></signal>
    <signal name="PrepareForShutdown"><arg type="b"/></signal>
  </interface>
  <interface name="org.freedesktop.login1.Session">
    <method name="SetLockedHint"><arg type="b" direction="in"/></method>
    <method name="SetIdleHint"><arg type="b" direction="in"/></method>
    <method name="Activate"/>
    <method name="Lock"/>
    <method name="Unlock"/>
    <signal name="Lock"/>
    <signal name="Unlock"/>
    <property name="Id" type="s" access="read"/>
    <property name="Active" type="b" access="read"/>
    <property name="LockedHint" type="b" access="read"/>
    <property name="IdleHint" type="b" access="read"/>
    <property name="Remote" type="b" access="read"/>
    <property name="Class" type="s" access="read"/>
    <property name="Type" type="s" access="read"/>
    <property name="State" type="s" access="read"/>
    <property name="Name" type="s" access="read"/>
    <property name="User" type="(uo)" access="read"/>
    <property name="Seat" type="(so)" access="read"/>
  </interface>
  <interface name="org.freedesktop.login1.User">
    <property name="UID" type="u" access="read"/>
    <property name="Name" type="s" access="read"/>
    <property name="State" type="s" access="read"/>
    <property name="Display" type="(so)" access="read"/>
    <property name="Sessions" type="a(so)" access="read"/>
  </interface>
</node>""")


def user_name():
    try:
        import pwd
        return pwd.getpwuid(os.getuid()).pw_name
    except KeyError:
        return str(os.getuid())


class Login1:
    def __init__(self, connection):
        self.connection = connection
        self.locked = False
        self.inhibitors = []  # the write ends of the inhibitor pipes: held until we exit
        self.properties_read = set()
        uid, name = os.getuid(), user_name()
        self.properties = {
            "org.freedesktop.login1.Session": lambda: {
                "Id": GLib.Variant("s", SESSION_ID), "Active": GLib.Variant("b", True),
                "LockedHint": GLib.Variant("b", self.locked), "IdleHint": GLib.Variant("b", False),
                "Remote": GLib.Variant("b", False), "Class": GLib.Variant("s", "user"),
                "Type": GLib.Variant("s", "wayland"), "State": GLib.Variant("s", "active"),
                "Name": GLib.Variant("s", name), "User": GLib.Variant("(uo)", (uid, USER_PATH)),
                "Seat": GLib.Variant("(so)", ("seat0", SEAT_PATH))},
            "org.freedesktop.login1.User": lambda: {
                "UID": GLib.Variant("u", uid), "Name": GLib.Variant("s", name),
                "State": GLib.Variant("s", "active"),
                "Display": GLib.Variant("(so)", (SESSION_ID, SESSION_PATH)),
                "Sessions": GLib.Variant("a(so)", [(SESSION_ID, SESSION_PATH)])},
        }
        paths = {"org.freedesktop.login1.Manager": ["/org/freedesktop/login1"],
                 "org.freedesktop.login1.Session": [SESSION_PATH, "/org/freedesktop/login1/session/self",
                                                    "/org/freedesktop/login1/session/auto"],
                 "org.freedesktop.login1.User": [USER_PATH, "/org/freedesktop/login1/user/self"]}
        for interface, interface_paths in paths.items():
            info = INTERFACES.lookup_interface(interface)
            for path in interface_paths:
                connection.register_object(path, info, self.call, self.get_property, None)

    def get_property(self, connection, sender, path, interface, name):
        if (interface, name) not in self.properties_read:
            self.properties_read.add((interface, name))
            print(f"login1: {interface.rsplit('.', 1)[1]}.{name} read", file=sys.stderr, flush=True)
        return self.properties[interface]()[name]

    def call(self, connection, sender, path, interface, method, args, invocation):
        print(f"login1: {interface.rsplit('.', 1)[1]}.{method}{tuple(args.unpack())}", file=sys.stderr, flush=True)
        answers = {
            "GetSession": ("(o)", (SESSION_PATH,)), "GetSessionByPID": ("(o)", (SESSION_PATH,)),
            "GetUser": ("(o)", (USER_PATH,)),
            "ListSessions": ("(a(susso))", ([(SESSION_ID, os.getuid(), user_name(), "seat0", SESSION_PATH)],)),
            "CanSuspend": ("(s)", ("na",)), "CanHibernate": ("(s)", ("na",)), "CanPowerOff": ("(s)", ("na",)),
            "CanReboot": ("(s)", ("na",)), "CanRebootToBootLoaderMenu": ("(s)", ("na",)),
        }
        if method == "GetSession" and args.unpack()[0] not in (SESSION_ID, "self", "auto"):
            invocation.return_dbus_error("org.freedesktop.login1.NoSuchSession", f"No session '{args.unpack()[0]}'.")
        elif method in answers:
            signature, value = answers[method]
            invocation.return_value(GLib.Variant(signature, value))
        elif method == "Inhibit":
            read_end, write_end = os.pipe()
            self.inhibitors.append(write_end)
            fds = Gio.UnixFDList.new()
            fds.append(read_end)
            os.close(read_end)
            invocation.return_value_with_unix_fd_list(GLib.Variant("(h)", (0,)), fds)
        elif method in ("SetLockedHint", "Lock", "Unlock"):
            self.locked = args.unpack()[0] if method == "SetLockedHint" else method == "Lock"
            invocation.return_value(None)
        elif method in ("SetIdleHint", "Activate", "SetRebootToBootLoaderMenu"):
            invocation.return_value(None)
        else:  # Suspend: there is nothing to put to sleep here
            invocation.return_dbus_error("org.freedesktop.DBus.Error.NotSupported", f"{method} is not supported here.")


def main():
    ready_file = sys.argv[1]
    address = os.environ["DBUS_SYSTEM_BUS_ADDRESS"]
    connection = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    service = Login1(connection)
    loop = GLib.MainLoop()

    def acquired(*_):
        with open(ready_file, "w") as out:
            out.write("ready\n")

    Gio.bus_own_name_on_connection(connection, "org.freedesktop.login1", Gio.BusNameOwnerFlags.NONE,
                                   acquired, lambda *_: loop.quit())
    connection.connect("closed", lambda *_: loop.quit())
    assert service
    loop.run()


if __name__ == "__main__":
    main()
