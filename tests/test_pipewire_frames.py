"""The PipeWire frame reader (platform/linux/pipewire) against a private PipeWire daemon and WirePlumber,
with a video source of known colours standing in for a compositor's screen cast."""

import os
import time
import unittest

from pipewire_session import Mutter, PipeWireSession

RED, GREEN, BLUE, WHITE, MAGENTA, CYAN = 0xff0000, 0x00ff00, 0x0000ff, 0xffffff, 0xff00ff, 0x00ffff


def quadrant(x, y, width, height, top_left=RED):
    if y < height // 2:
        return GREEN if x >= width // 2 else top_left
    return WHITE if x >= width // 2 else BLUE


def corners(width, height):
    return [(0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1),
            (width // 2 - 1, height // 2 - 1), (width // 2, height // 2)]


class SessionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = PipeWireSession()

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def assertPicture(self, answer, width, height, full=None, offset=(0, 0), top_left=RED):
        """The answer shows the source's quadrants of a full picture, cut at offset to width × height."""
        self.assertNotIn('error', answer)
        self.assertEqual((answer['width'], answer['height']), (width, height))
        full_width, full_height = full or (width, height)
        points = corners(width, height)
        expected = [quadrant(x + offset[0], y + offset[1], full_width, full_height, top_left) for x, y in points]
        self.assertEqual([f'{c:06x}' for c in answer['colours']], [f'{c:06x}' for c in expected])

    def assertQuiet(self, probe):
        self.assertEqual(probe.stderr(), '', 'libpipewire or the reader wrote on standard error')


class Streams(SessionTest):
    def test_every_format_stride_and_crop_comes_out_blue_green_red(self):
        probe = self.session.probe()
        # (arguments of the source, the picture expected: size, the full picture's size, the crop's offset)
        cases = [
            (['--format', 'BGRx'], (64, 48), None, (0, 0)),
            (['--format', 'BGRA', '--padding', '12'], (64, 48), None, (0, 0)),
            (['--format', 'RGBx', '--size', '33x17'], (33, 17), None, (0, 0)),
            (['--format', 'RGBA', '--padding', '64'], (64, 48), None, (0, 0)),
            (['--format', 'xRGB'], (64, 48), None, (0, 0)),
            (['--format', 'ARGB', '--size', '7x3'], (7, 3), None, (0, 0)),
            (['--format', 'xBGR', '--padding', '4'], (64, 48), None, (0, 0)),
            (['--format', 'ABGR'], (64, 48), None, (0, 0)),
            (['--format', 'RGB', '--padding', '1'], (64, 48), None, (0, 0)),
            (['--format', 'BGR', '--size', '21x10'], (21, 10), None, (0, 0)),
            (['--crop', '16,8,32,24'], (32, 24), (64, 48), (16, 8)),
            (['--format', 'RGBx', '--padding', '8', '--crop', '40,30,100,100'], (24, 18), (64, 48), (40, 30)),
            # A crop region with no size means the whole picture.
            (['--crop', '0,0,0,0'], (64, 48), None, (0, 0)),
        ]
        for args, size, full, offset in cases:
            with self.subTest(' '.join(args)):
                source = self.session.source(*args)
                answer = probe.frame(source.node, 5000, corners(*size))
                self.assertPicture(answer, *size, full=full, offset=offset)
                probe.forget(source.node)
                source.close()
        self.assertQuiet(probe)

    def test_a_warm_stream_gives_the_newest_frame_without_negotiating_again(self):
        probe = self.session.probe()
        source = self.session.source()
        self.assertPicture(probe.frame(source.node, 5000, corners(64, 48)), 64, 48)
        self.assertTrue(probe.warm(source.node))
        source.colour(CYAN)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            answer = probe.frame(source.node, 1000, corners(64, 48))
            if answer.get('colours', [None])[0] == CYAN:
                break
            time.sleep(0.02)
        self.assertPicture(answer, 64, 48, top_left=CYAN)
        self.assertTrue(probe.warm(source.node))
        # Linked once: the source went from paused to streaming once.
        self.assertEqual(source.events().count('streaming'), 1, source.events())
        self.assertQuiet(probe)

    def test_a_new_size_is_negotiated_on_the_warm_stream(self):
        # A monitor whose mode changed: the producer offers a new size, its buffers are replaced.
        probe = self.session.probe()
        source = self.session.source('--padding', '8')
        self.assertPicture(probe.frame(source.node, 5000, corners(64, 48)), 64, 48)
        old = (64, 48)
        for width, height in ((40, 30), (100, 20)):
            source.resize(width, height)
            deadline = time.monotonic() + 5
            answer = {}
            while time.monotonic() < deadline:
                answer = probe.frame(source.node, 1000, corners(width, height))
                size = (answer.get('width'), answer.get('height'))
                if size == (width, height):
                    break
                # Until then, the picture of the old size.
                self.assertEqual(size, old, answer)
                time.sleep(0.01)
            self.assertPicture(answer, width, height)
            old = (width, height)
        self.assertTrue(probe.warm(source.node))
        self.assertQuiet(probe)

    def test_corrupted_and_empty_buffers_are_never_shown(self):
        probe = self.session.probe()
        source = self.session.source('--spoiled')
        for _ in range(30):
            self.assertPicture(probe.frame(source.node, 5000, corners(64, 48)), 64, 48)
            time.sleep(0.01)
        self.assertQuiet(probe)

    def test_forget_disconnects_and_the_next_frame_connects_again(self):
        probe = self.session.probe()
        source = self.session.source()
        self.assertPicture(probe.frame(source.node, 5000, corners(64, 48)), 64, 48)
        source.wait_for('streaming')
        paused = source.events().count('paused')
        probe.forget(source.node)
        self.assertFalse(probe.warm(source.node))
        source.wait_for('paused', after=paused)
        self.assertPicture(probe.frame(source.node, 5000, corners(64, 48)), 64, 48)
        source.wait_for('streaming', after=1)
        self.assertQuiet(probe)

    def test_frames_asked_for_at_once_from_threads_share_one_connection(self):
        # The first call of each thread finds no connection yet: one connects, the others wait for it.
        sources = [self.session.source(), self.session.source('--format', 'RGBx', '--size', '32x16')]
        probe = self.session.probe()
        nodes = [s.node for s in sources] * 3
        answers = probe.ask(f'together {" ".join(map(str, nodes))} 5000')['answers']
        self.assertEqual([(a.get('width'), a.get('height')) for a in answers], [(64, 48), (32, 16)] * 3, answers)
        for source in sources:
            self.assertTrue(probe.warm(source.node))
            self.assertEqual(source.events().count('streaming'), 1, source.events())
        self.assertQuiet(probe)

    def test_a_forgotten_stream_gives_its_buffers_back_to_the_source(self):
        # A producer keeps its buffers from one consumer to the next; each buffer a consumer kept
        # would be lost to it, and it has at most eight.
        probe = self.session.probe()
        source = self.session.source()
        for _ in range(12):
            self.assertPicture(probe.frame(source.node, 3000, corners(64, 48)), 64, 48)
            probe.forget(source.node)
        self.assertQuiet(probe)

    def test_nodes_that_give_no_picture_fail_within_the_limit(self):
        probe = self.session.probe()
        answer = probe.frame(4000000, 3000)
        self.assertIn('does not exist', answer['error'])
        self.assertLess(answer['ms'], 3000)
        # The daemon's own driver node exists but sends no video: the wait ends at the limit.
        source = self.session.source()
        answer = probe.frame(source.node, 5000)
        self.assertNotIn('error', answer)
        dummy = next(n for n in range(0, 100) if n != source.node and self._is_driver(n))
        answer = probe.frame(dummy, 2000)
        self.assertEqual(answer.get('error'), f'The screen cast stream {dummy} failed: '
                                              'its node is not a video source that can be read.')
        self.assertLess(answer['ms'], 2000)
        self.assertQuiet(probe)

    def _is_driver(self, node):
        dump = self.session._dump().decode()
        import json
        for item in json.loads(dump):
            if item.get('id') == node and item.get('type', '').endswith(':Node'):
                return item.get('info', {}).get('props', {}).get('node.name') == 'Dummy-Driver'
        return False

    def test_a_source_that_goes_away_ends_its_stream(self):
        probe = self.session.probe()
        source = self.session.source()
        self.assertPicture(probe.frame(source.node, 5000, corners(64, 48)), 64, 48)
        source.close()
        deadline = time.monotonic() + 5
        while probe.warm(source.node) and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertFalse(probe.warm(source.node))
        answer = probe.frame(source.node, 1000)
        self.assertEqual(answer.get('error'), f'The screen cast stream {source.node} has ended.')
        # Then it is forgotten, and its node is gone from the daemon.
        answer = probe.frame(source.node, 1000)
        self.assertRegex(answer.get('error'), f'^The screen cast stream {source.node} does not exist')
        self.assertQuiet(probe)


class Idle(SessionTest):
    def test_a_stream_not_asked_for_is_disconnected_and_comes_back(self):
        probe = self.session.probe('--idle', '300')
        source = self.session.source()
        self.assertPicture(probe.frame(source.node, 5000, corners(64, 48)), 64, 48)
        self.assertTrue(probe.warm(source.node))
        source.wait_for('streaming')
        paused = source.events().count('paused')
        # Asked for more often than the idle time: kept.
        for _ in range(6):
            time.sleep(0.1)
            self.assertPicture(probe.frame(source.node, 1000, corners(64, 48)), 64, 48)
        self.assertTrue(probe.warm(source.node))
        self.assertEqual(source.events().count('streaming'), 1, source.events())
        deadline = time.monotonic() + 5
        while probe.warm(source.node) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertFalse(probe.warm(source.node))
        source.wait_for('paused', after=paused)
        self.assertPicture(probe.frame(source.node, 5000, corners(64, 48)), 64, 48)
        source.wait_for('streaming', after=1)
        self.assertQuiet(probe)


class HandedOverSocket(SessionTest):
    def test_frames_come_through_the_socket_handed_over_and_each_connection_asks_for_a_new_one(self):
        socket = os.path.join(self.session.runtime, 'pipewire-0')
        # The default daemon is out of reach: only the handed-over socket leads to the source.
        probe = self.session.probe('--idle', '300', '--socket', socket, env={'PIPEWIRE_REMOTE': 'zandrel-nowhere'})
        source = self.session.source()
        self.assertPicture(probe.frame(source.node, 5000, corners(64, 48)), 64, 48)
        self.assertPicture(probe.frame(source.node, 5000, corners(64, 48)), 64, 48)
        self.assertEqual(probe.ask('opened'), {'opened': 1})
        # Dropped on purpose (a new portal session), and when idle: each new connection opens a new socket.
        probe.ask('reconnect')
        self.assertFalse(probe.warm(source.node))
        self.assertPicture(probe.frame(source.node, 5000, corners(64, 48)), 64, 48)
        self.assertEqual(probe.ask('opened'), {'opened': 2})
        deadline = time.monotonic() + 5
        while probe.warm(source.node) and time.monotonic() < deadline:
            time.sleep(0.05)
        time.sleep(0.5)
        self.assertPicture(probe.frame(source.node, 5000, corners(64, 48)), 64, 48)
        self.assertEqual(probe.ask('opened'), {'opened': 3})
        self.assertQuiet(probe)

    def test_an_opener_that_fails_gives_its_sentence(self):
        probe = self.session.probe('--socket', '/nonexistent/pipewire-0')
        source = self.session.source()
        answer = probe.frame(source.node, 2000)
        self.assertEqual(answer['error'], 'The test\'s socket /nonexistent/pipewire-0 refused the connection.')
        # And the next call tries again rather than keeping a half-made connection.
        self.assertEqual(probe.frame(source.node, 2000)['error'], answer['error'])
        self.assertQuiet(probe)


class DaemonFaults(SessionTest):
    def test_a_killed_daemon_fails_the_frame_and_a_new_one_is_used(self):
        probe = self.session.probe()
        source = self.session.source()
        self.assertPicture(probe.frame(source.node, 5000, corners(64, 48)), 64, 48)
        self.session.kill_daemon()
        # The closed socket is seen at once, long before the limit.
        answer = probe.frame(source.node, 5000, wait=10)
        self.assertIn('error', answer)
        self.assertIn('PipeWire', answer['error'])
        self.assertLess(answer['ms'], 1000)
        # No daemon at all now: the same, at once.
        answer = probe.frame(source.node, 2000, wait=10)
        self.assertEqual(answer['error'], 'No PipeWire daemon answers in this session: screen cast streams need one.')
        self.assertLess(answer['ms'], 500)
        source.close()
        self.session.start_daemon()
        source = self.session.source('--format', 'RGBx')
        self.assertPicture(probe.frame(source.node, 5000, corners(64, 48)), 64, 48)
        self.assertTrue(probe.warm(source.node))
        self.assertQuiet(probe)

    def test_the_library_log_is_shown_only_when_asked_for(self):
        self.session.kill_daemon()
        try:
            for debug, shown in ((None, False), ('3', True)):
                probe = self.session.probe(env={'PIPEWIRE_DEBUG': debug} if debug else None)
                self.assertIn('No PipeWire daemon answers', probe.frame(1, 1000)['error'])
                self.assertEqual(probe.stderr() != '', shown, f'PIPEWIRE_DEBUG={debug}')
        finally:
            self.session.start_daemon()

    def test_a_frozen_daemon_fails_the_frame_within_the_limit(self):
        source = self.session.source()
        self.session.freeze(True)
        try:
            probe = self.session.probe()
            answer = probe.frame(source.node, 1000, wait=10)
            self.assertEqual(answer['error'], 'The PipeWire daemon of this session did not answer in time: '
                                              'it may be frozen.')
            self.assertLess(answer['ms'], 1500)
        finally:
            self.session.freeze(False)
        self.assertPicture(probe.frame(source.node, 5000, corners(64, 48)), 64, 48)
        self.assertQuiet(probe)


class MutterScreenCast(SessionTest):
    """A real screen cast: headless Mutter's virtual monitor, as the GNOME backend reads it."""

    def test_the_monitor_of_a_screen_cast_is_read_kept_warm_and_ended_with_its_session(self):
        mutter = Mutter(self.session, '1280x720')
        try:
            connectors = mutter.connectors()
            self.assertEqual(len(connectors), 1, connectors)
            node, desktop = mutter.cast(connectors[0])
            probe = self.session.probe()
            points = [(0, 0), (640, 360), (1279, 719)]
            first = probe.frame(node, 5000, points)
            self.assertNotIn('error', first)
            self.assertEqual((first['width'], first['height']), (1280, 720))
            # Nothing moves on the stage: the warm stream hands the same picture again.
            self.assertEqual(probe.frame(node, 5000, points)['colours'], first['colours'])
            self.assertTrue(probe.warm(node))
            mutter.stop(desktop)
            deadline = time.monotonic() + 5
            while probe.warm(node) and time.monotonic() < deadline:
                time.sleep(0.02)
            self.assertEqual(probe.frame(node, 1000).get('error'), f'The screen cast stream {node} has ended.')
            # The monitor again, through the connector's empty name (the primary monitor).
            node, desktop = mutter.cast('')
            self.assertEqual(probe.frame(node, 5000, points)['colours'], first['colours'])
            mutter.stop(desktop)
            self.assertQuiet(probe)
        finally:
            mutter.close()


if __name__ == '__main__':
    unittest.main()
