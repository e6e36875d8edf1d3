"""A stand-in for GNOME 45's screen sharing on a private session bus: the xdg-desktop-portal
RemoteDesktop and ScreenCast interfaces (the Request/Response flow, restore tokens, OpenPipeWireRemote
handing over a socket to the test's PipeWire daemon, the Notify* methods), a Mutter remote desktop that
refuses sessions to other programs, and Mutter's display configuration with one monitor. Everything the
client does is recorded in `calls` for the tests to check; it runs its own main loop in a thread."""

import itertools
import socket
import threading

from gi.repository import Gio, GLib

PORTAL = 'org.freedesktop.portal.Desktop'
PORTAL_PATH = '/org/freedesktop/portal/desktop'

INTERFACES = '''
<node>
  <interface name="org.freedesktop.portal.RemoteDesktop">
    <method name="CreateSession"><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="SelectDevices"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/></method>
    <method name="Start"><arg type="o" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/></method>
    <method name="NotifyPointerMotionAbsolute"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="u" direction="in"/><arg type="d" direction="in"/><arg type="d" direction="in"/></method>
    <method name="NotifyPointerButton"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="i" direction="in"/><arg type="u" direction="in"/></method>
    <method name="NotifyPointerAxisDiscrete"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="u" direction="in"/><arg type="i" direction="in"/></method>
    <method name="NotifyKeyboardKeycode"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="i" direction="in"/><arg type="u" direction="in"/></method>
    <method name="NotifyKeyboardKeysym"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="i" direction="in"/><arg type="u" direction="in"/></method>
    <property name="AvailableDeviceTypes" type="u" access="read"/>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.ScreenCast">
    <method name="SelectSources"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/></method>
    <method name="OpenPipeWireRemote"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="h" direction="out"/></method>
    <property name="AvailableSourceTypes" type="u" access="read"/>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Request">
    <method name="Close"/>
    <signal name="Response"><arg type="u"/><arg type="a{sv}"/></signal>
  </interface>
  <interface name="org.freedesktop.portal.Session">
    <method name="Close"/>
    <signal name="Closed"><arg type="a{sv}"/></signal>
  </interface>
  <interface name="org.gnome.Mutter.RemoteDesktop">
    <method name="CreateSession"><arg type="o" direction="out"/></method>
  </interface>
  <interface name="org.gnome.Mutter.DisplayConfig">
    <method name="GetCurrentState">
      <arg type="u" direction="out"/><arg type="a((ssss)a(siiddada{sv})a{sv})" direction="out"/>
      <arg type="a(iiduba(ssss)a{sv})" direction="out"/><arg type="a{sv}" direction="out"/>
    </method>
    <signal name="MonitorsChanged"/>
  </interface>
</node>'''


class FakePortal:
    def __init__(self, bus_address, pipewire_socket, size=(1280, 720), version=2):
        self.pipewire_socket = pipewire_socket
        self.width, self.height = size
        self.version = version
        self.node = 0          # the PipeWire node Start shares
        self.refuse = False    # the user refuses the next dialog
        self.mute = set()      # methods whose requests are never answered
        self.calls = []        # (method, details) in order
        self.errors = []       # what went wrong inside the fake: a test that sees any fails
        self.tokens = set()    # restore tokens handed out and not yet used
        self.sessions = {}     # session path -> owner's unique name
        self._serial = itertools.count(1)
        self._lock = threading.Lock()
        self._info = Gio.DBusNodeInfo.new_for_xml(INTERFACES)
        self._ready = threading.Event()
        self._failure = None
        self._thread = threading.Thread(target=self._run, args=(bus_address,), daemon=True)
        self._thread.start()
        if not self._ready.wait(10) or self._failure:
            raise RuntimeError(f'the fake portal did not take its names: {self._failure}')

    # ---- what the tests look at and steer ----

    def record(self, method, **details):
        with self._lock:
            self.calls.append((method, details))

    def called(self, method=None):
        with self._lock:
            return [(m, d) for m, d in self.calls if method is None or m == method]

    def forget(self):
        with self._lock:
            self.calls.clear()

    def revoke(self):
        """The user revokes every kept approval (GNOME's settings): tokens handed out no longer work."""
        with self._lock:
            self.tokens.clear()

    def close_sessions(self):
        """Closes every session from the portal's side, as when the user stops sharing."""
        with self._lock:
            sessions, self.sessions = dict(self.sessions), {}
        for path, owner in sessions.items():
            self.bus.emit_signal(owner, path, 'org.freedesktop.portal.Session', 'Closed',
                                 GLib.Variant('(a{sv})', ({},)))

    def own(self, name, owned):
        """Takes the name on the bus, or lets it go."""
        if owned:
            reply = self.bus.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
                                       'RequestName', GLib.Variant('(su)', (name, 4)), GLib.VariantType('(u)'),
                                       Gio.DBusCallFlags.NONE, 5000, None)
            if reply.unpack()[0] != 1:
                raise RuntimeError(f'{name} is taken')
        else:
            self.bus.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'ReleaseName',
                               GLib.Variant('(s)', (name,)), GLib.VariantType('(u)'), Gio.DBusCallFlags.NONE, 5000, None)

    def monitors_changed(self):
        self.bus.emit_signal(None, '/org/gnome/Mutter/DisplayConfig', 'org.gnome.Mutter.DisplayConfig',
                             'MonitorsChanged', None)

    def close(self):
        self._context.invoke_full(GLib.PRIORITY_DEFAULT, self._loop.quit)
        self._thread.join(10)

    # ---- the bus side ----

    def _run(self, address):
        self._context = GLib.MainContext.new()
        self._context.push_thread_default()
        self._loop = GLib.MainLoop.new(self._context, False)
        try:
            self.bus = Gio.DBusConnection.new_for_address_sync(
                address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
                Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
            for name in ('org.freedesktop.portal.RemoteDesktop', 'org.freedesktop.portal.ScreenCast'):
                self._register(PORTAL_PATH, name)
            self._register('/org/gnome/Mutter/RemoteDesktop', 'org.gnome.Mutter.RemoteDesktop')
            self._register('/org/gnome/Mutter/DisplayConfig', 'org.gnome.Mutter.DisplayConfig')
            for name in (PORTAL, 'org.gnome.Mutter.RemoteDesktop', 'org.gnome.Mutter.DisplayConfig'):
                self.own(name, True)
        except Exception as error:  # the constructor reports it
            self._failure = error
            self._ready.set()
            return
        self._ready.set()
        self._loop.run()
        self.bus.close_sync(None)
        self._context.pop_thread_default()

    def _register(self, path, interface):
        return self.bus.register_object(path, self._info.lookup_interface(interface), self._method,
                                        self._property, None)

    def _property(self, _bus, _sender, _path, interface, name):
        if name == 'version':
            return GLib.Variant('u', self.version if interface.endswith('RemoteDesktop') else 4)
        return GLib.Variant('u', 3 if interface.endswith('RemoteDesktop') else 1)

    def _request(self, sender, options, code_and_results, method):
        """Answers the call with its request object, then sends the Response on it."""
        token = options.get('handle_token', f'fake{next(self._serial)}')
        path = f'{PORTAL_PATH}/request/{sender[1:].replace(".", "_")}/{token}'
        registration = self._register(path, 'org.freedesktop.portal.Request')
        if method in self.mute:
            return GLib.Variant('(o)', (path,))

        def respond(*_):
            try:
                code, results = code_and_results()
            except Exception as error:  # noqa: BLE001 - reported to the test
                self.errors.append(repr(error))
                code, results = 2, {}
            self.bus.emit_signal(sender, path, 'org.freedesktop.portal.Request', 'Response',
                                 GLib.Variant('(ua{sv})', (code, results)))
            self.bus.unregister_object(registration)
            return GLib.SOURCE_REMOVE
        # After the call's reply, as the portal's own main loop does.
        source = GLib.idle_source_new()
        source.set_callback(respond)
        source.attach(self._context)
        return GLib.Variant('(o)', (path,))

    def _method(self, _bus, sender, path, interface, method, parameters, invocation):
        try:
            self._answer(sender, path, interface, method, parameters.unpack(), invocation)
        except Exception as error:  # noqa: BLE001 - reported to the test
            self.errors.append(f'{method}: {error!r}')
            invocation.return_dbus_error('org.freedesktop.DBus.Error.Failed', repr(error))

    def _answer(self, sender, path, interface, method, args, invocation):
        if interface == 'org.gnome.Mutter.RemoteDesktop':
            self.record('Mutter.CreateSession')
            invocation.return_dbus_error('org.freedesktop.DBus.Error.AccessDenied',
                                         'Mutter keeps its remote desktop to the screen sharing portal')
        elif interface == 'org.gnome.Mutter.DisplayConfig':
            invocation.return_value(self._display_state())
        elif interface == 'org.freedesktop.portal.Request':
            self.record('Request.Close', request=path)
            invocation.return_value(None)
        elif interface == 'org.freedesktop.portal.Session':
            self.record('Session.Close', session=path)
            with self._lock:
                self.sessions.pop(path, None)
            invocation.return_value(None)
        elif method == 'CreateSession':
            options = args[0]
            session = f'{PORTAL_PATH}/session/{sender[1:].replace(".", "_")}/{options["session_handle_token"]}'
            self.record('CreateSession', session=session)
            with self._lock:
                self.sessions[session] = sender
            self._register(session, 'org.freedesktop.portal.Session')
            invocation.return_value(self._request(sender, options, lambda: (0, {
                'session_handle': GLib.Variant('s', session)}), method))
        elif method in ('SelectDevices', 'SelectSources'):
            self.record(method, session=args[0], options=args[1])
            invocation.return_value(self._request(sender, args[1], lambda: (0, {}), method))
        elif method == 'Start':
            invocation.return_value(self._request(sender, args[2], lambda: self._start(args[0]), method))
        elif method == 'OpenPipeWireRemote':
            self.record(method, session=args[0])
            if not self._known(args[0], invocation):
                return
            connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            connection.connect(self.pipewire_socket)
            fds = Gio.UnixFDList.new_from_array([connection.detach()])
            invocation.return_value_with_unix_fd_list(GLib.Variant('(h)', (0,)), fds)
        elif method.startswith('Notify'):
            self.record(method, session=args[0], args=list(args[2:]))
            if self._known(args[0], invocation):
                invocation.return_value(None)
        else:
            invocation.return_dbus_error('org.freedesktop.DBus.Error.UnknownMethod', method)

    def _known(self, session, invocation):
        with self._lock:
            known = session in self.sessions
        if not known:
            invocation.return_dbus_error('org.freedesktop.portal.Error.NotFound', 'no such session')
        return known

    def _start(self, session):
        with self._lock:
            devices = [d for m, d in self.calls if m == 'SelectDevices' and d['session'] == session]
            given = devices[-1]['options'].get('restore_token') if devices else None
            restored = given in self.tokens
            self.tokens.discard(given)
        self.record('Start', session=session, restore_token=given, dialog=not restored)
        if not restored and self.refuse:
            return 1, {}
        token = f'token-{next(self._serial)}'
        with self._lock:
            self.tokens.add(token)
        stream = (self.node, {'position': GLib.Variant('(ii)', (0, 0)),
                              'size': GLib.Variant('(ii)', (self.width, self.height)),
                              'source_type': GLib.Variant('u', 1)})
        return 0, {'devices': GLib.Variant('u', 3), 'streams': GLib.Variant('a(ua{sv})', [stream]),
                   'restore_token': GLib.Variant('s', token)}

    def _display_state(self):
        monitor = ('Meta-0', 'MetaVendor', 'MetaVirtualMonitor', '0x00')
        mode = (f'{self.width}x{self.height}@60.000', self.width, self.height, 60.0, 1.0, [1.0],
                {'is-current': GLib.Variant('b', True)})
        return GLib.Variant('(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})', (
            1, [(monitor, [mode], {})], [(0, 0, 1.0, 0, True, [monitor], {})],
            {'layout-mode': GLib.Variant('u', 2)}))
