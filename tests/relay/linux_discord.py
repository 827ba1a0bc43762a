"""A stand-in for the Linux Discord client: a Unix stream socket server that speaks Discord's
IPC framing (little-endian uint32 opcode and length, then JSON). It answers the handshake with
the READY dispatch, a SET_ACTIVITY frame with a reply that echoes its nonce, a ping with a
pong, and keeps every frame it received and sent, whole and as bytes, per connection."""

import json
import os
import socket
import struct
import threading

# Padded to several times the relay's 4 KiB buffer, so that a frame crosses many reads.
READY = {'cmd': 'DISPATCH', 'evt': 'READY', 'nonce': None,
         'data': {'v': 1, 'config': {'cdn_host': 'cdn.discordapp.com',
                                     'api_endpoint': '//discord.com/api',
                                     'environment': 'production'},
                  'user': {'id': '1', 'username': 'stand-in', 'discriminator': '0',
                           'avatar': None, 'bio': ''.join(chr(0x20 + i % 90)
                                                          for i in range(10000))}}}


def frame(opcode, payload):
    return struct.pack('<II', opcode, len(payload)) + payload


def read_exactly(connection, size):
    data = b''
    while len(data) < size:
        piece = connection.recv(size - len(data))
        if not piece:
            return None
        data += piece
    return data


class Connection:
    def __init__(self):
        self.received = []  # whole frames, header included
        self.sent = []


class LinuxDiscord:
    def __init__(self, path, uid=None):
        """Listens on path. With uid (running as root), the socket is put in listening state
        by a process of that user, so its peer credentials name that user."""
        self.path = path
        self.connections = []
        self.open = []  # the sockets of the connections, for close()
        self.lock = threading.Lock()
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if os.path.exists(path):
            os.unlink(path)
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(path)
        if uid is None:
            self.server.listen(4)
        else:
            child = os.fork()
            if child == 0:
                os.setuid(uid)
                self.server.listen(4)
                os._exit(0)
            os.waitpid(child, 0)
        self.server.settimeout(0.2)
        self.stopping = False
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()

    def _accept(self):
        while not self.stopping:
            try:
                connection, _ = self.server.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            record = Connection()
            with self.lock:
                self.connections.append(record)
                self.open.append(connection)
            threading.Thread(target=self._serve, args=(connection, record), daemon=True).start()

    def _serve(self, connection, record):
        with connection:
            while True:
                header = read_exactly(connection, 8)
                if header is None:
                    return
                opcode, length = struct.unpack('<II', header)
                payload = read_exactly(connection, length)
                if payload is None:
                    return
                with self.lock:
                    record.received.append(header + payload)
                reply = self._answer(opcode, payload)
                if reply is not None:
                    with self.lock:
                        record.sent.append(reply)
                    connection.sendall(reply)

    @staticmethod
    def _answer(opcode, payload):
        if opcode == 0:
            return frame(1, json.dumps(READY, separators=(',', ':')).encode())  # ~10 KB
        if opcode == 3:
            return frame(4, payload)
        if opcode == 1:
            try:
                message = json.loads(payload.decode('utf-8'))
            except ValueError:
                return None  # not Discord's JSON: no answer, as Discord closes on it
            reply = {'cmd': message.get('cmd'), 'evt': None, 'nonce': message.get('nonce'),
                     'data': message.get('args', {}).get('activity')}
            return frame(1, json.dumps(reply, ensure_ascii=False,
                                       separators=(',', ':')).encode('utf-8'))
        return None

    def snapshot(self):
        with self.lock:
            return [(list(c.received), list(c.sent)) for c in self.connections]

    def close(self, farewell=False):
        """Stops listening and ends every connection. With farewell, as a Discord that quits:
        a CLOSE frame on each connection first, kept with what was sent."""
        self.stopping = True
        self.thread.join()
        self.server.close()
        with self.lock:
            for connection, record in zip(self.open, self.connections):
                try:
                    if farewell:
                        goodbye = frame(2, b'{"code":1000,"message":"Discord quit"}')
                        connection.sendall(goodbye)
                        record.sent.append(goodbye)
                    connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
        if os.path.exists(self.path):
            os.unlink(self.path)
