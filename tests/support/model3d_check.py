#!/usr/bin/python3
"""Checks of the 3D exports against the model file they were written from.

  model3d_check.py dxf MODEL.dbs FILE.dxf LAYER,... BLOCK,...
  model3d_check.py glb MODEL.dbs FILE.glb LARGEST_OD_METRES
  model3d_check.py damage MODEL.dbs        (damages the model in place)
  model3d_check.py rename MODEL.dbs        (two names beyond ASCII, in place)
  model3d_check.py ruin MODEL.dbs          (no point left with a coordinate)

The model's points are read from the model file itself: the line table, the
point lines' coordinates and the bend nodes. Prints one FAIL line per fault
and exits 1 when there is any.
"""
import json
import math
import struct
import sys

failures = []


def fail(text):
    failures.append(text)
    print("FAIL:", text)


def point_name(row):
    """The name of a point line's row, in the program's code page."""
    return bytes(row[5:11]).split(b"\0")[0].decode("cp437").rstrip()


class Model:
    def __init__(self, path):
        self.data = bytearray(open(path, "rb").read())
        self.english = self.u16(310) == 1
        self.z_up = self.i16(928) != 0
        self.points = []      # (name, (x, y, z)) of every point line
        self.straight = []    # the points the pipes run to and from
        self.nodes = []       # near and far nodes of computed bends
        self.middles = []
        count = self.u16(1024)
        for line in range(1, count + 1):
            row = self.u16(1024 + 54 + 2 * line)
            if row == 0:
                continue
            r = self.row(row)
            kind, letter = r[0], chr(r[4])
            if kind not in (1, 2) or letter in "cC":
                continue
            name = point_name(r)
            at = struct.unpack_from("<3f", r, 40)
            if not all(math.isfinite(c) for c in at):
                continue
            self.points.append((name, at))
            if not (kind == 2 and r[64] & 32):
                self.straight.append(at)
            else:
                for offset, into in ((68, self.nodes), (70, self.nodes), (74, self.middles)):
                    node = struct.unpack_from("<H", r, offset)[0]
                    if node:
                        into.append(struct.unpack_from("<3f", self.row(node), 24))

    def u16(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def i16(self, offset):
        return struct.unpack_from("<h", self.data, offset)[0]

    def row_offset(self, n):
        return 3840 + 80 * (n - 1)

    def row(self, n):
        return self.data[self.row_offset(n):self.row_offset(n) + 80]

    def line_rows(self):
        count = self.u16(1024)
        for line in range(1, count + 1):
            row = self.u16(1024 + 54 + 2 * line)
            if row:
                yield row

    def row_named(self, name):
        for n in self.line_rows():
            r = self.row(n)
            if r[0] in (1, 2) and point_name(r) == name:
                return n
        raise KeyError(name)

    def all_places(self):
        return [p for _, p in self.points] + self.nodes

    # Where pipe entities end: the straight points, and the near and far
    # nodes of the bends in place of their corners.
    def ends(self):
        return self.straight + self.nodes


def distance(a, b):
    return math.sqrt(sum((p - q) ** 2 for p, q in zip(a, b)))


def near_any(p, places, tolerance):
    return any(distance(p, q) <= tolerance for q in places)


# ---- DXF --------------------------------------------------------------------

def check_dxf(model_path, dxf_path, layers, blocks):
    from ezdxf import recover
    model = Model(model_path)
    doc, auditor = recover.readfile(dxf_path)
    for e in auditor.errors:
        fail("audit: %s" % e.message)
    if doc.dxfversion < "AC1015":
        fail("release %s is older than 2000" % doc.dxfversion)
    want_units = 2 if model.english else 4
    if doc.header.get("$INSUNITS") != want_units:
        fail("$INSUNITS %s, expected %d" % (doc.header.get("$INSUNITS"), want_units))
    for layer in doc.layers:
        if not 1 <= layer.dxf.color <= 255:
            fail("layer %s has colour %d" % (layer.dxf.name, layer.dxf.color))
    names = {layer.dxf.name for layer in doc.layers}
    for layer in layers:
        if layer not in names:
            fail("no layer %s (layers %s)" % (layer, sorted(names)))

    msp = doc.modelspace()
    ends = []
    for e in msp.query("LINE"):
        ends += [tuple(e.dxf.start), tuple(e.dxf.end)]
    for e in msp.query("ARC"):
        ends += [tuple(e.start_point), tuple(e.end_point)]  # in world coordinates
        # A bend turns by less than a half circle; the other way round the
        # same ends would draw the rest of the circle.
        if (e.dxf.end_angle - e.dxf.start_angle) % 360 >= 180:
            fail("arc from %s to %s runs the long way round" % (tuple(e.start_point), tuple(e.end_point)))
    places = model.ends()
    for p in places:
        if not near_any(p, ends, 0.001):
            fail("model point %s lies on no entity end" % (p,))
    for p in ends:
        if not near_any(p, places, 0.001):
            fail("entity end %s is no point of the model" % (p,))
    if len(msp.query("ARC")) != len(model.nodes) // 2:
        fail("%d arcs for %d bends" % (len(msp.query("ARC")), len(model.nodes) // 2))

    texts = {(e.dxf.text, tuple(round(c, 3) for c in e.dxf.insert)) for e in msp.query("TEXT")}
    for name, at in model.points:
        if (name, tuple(round(c, 3) for c in at)) not in texts:
            fail("no TEXT %s at %s" % (name, at))

    inserted = set()
    for e in msp.query("INSERT"):
        inserted.add(e.dxf.name)
        at = e.ocs().to_wcs(e.dxf.insert)
        if not near_any(at, model.all_places() + model.middles, 0.001):
            fail("%s inserted at %s, no point of the model" % (e.dxf.name, tuple(at)))
        if e.dxf.name not in doc.blocks or len(doc.blocks.get(e.dxf.name)) == 0:
            fail("block %s is not defined or empty" % e.dxf.name)
    for block in blocks:
        if block not in inserted:
            fail("no INSERT of block %s (inserted %s)" % (block, sorted(inserted)))


# ---- glTF ---------------------------------------------------------------------

def read_glb(path):
    data = open(path, "rb").read()
    magic, version, length = struct.unpack_from("<III", data, 0)
    if magic != 0x46546C67 or version != 2 or length != len(data):
        fail("not a glTF 2 binary of its stated length")
        return None
    size, kind = struct.unpack_from("<II", data, 12)
    if kind != 0x4E4F534A:
        fail("first chunk is not JSON")
        return None
    return json.loads(data[20:20 + size])


def quaternion_matrix(q):
    x, y, z, w = q
    return [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
            [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
            [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]


def node_transform(node):
    r = quaternion_matrix(node.get("rotation", [0, 0, 0, 1]))
    s = node.get("scale", [1, 1, 1])
    t = node.get("translation", [0, 0, 0])
    return lambda p: [sum(r[i][j] * s[j] * p[j] for j in range(3)) + t[i] for i in range(3)]


def check_glb(model_path, glb_path, largest_od):
    model = Model(model_path)
    gltf = read_glb(glb_path)
    if gltf is None:
        return
    nodes = gltf["nodes"]
    parent = {}
    for i, n in enumerate(nodes):
        for c in n.get("children", []):
            parent[c] = i
    low, high = [math.inf] * 3, [-math.inf] * 3
    for i, n in enumerate(nodes):
        if "mesh" not in n:
            continue
        position = gltf["meshes"][n["mesh"]]["primitives"][0]["attributes"]["POSITION"]
        accessor = gltf["accessors"][position]
        chain = [i]
        while chain[-1] in parent:
            chain.append(parent[chain[-1]])
        for corner in range(8):
            p = [accessor["max"][k] if corner >> k & 1 else accessor["min"][k] for k in range(3)]
            for j in chain:
                p = node_transform(nodes[j])(p)
            low = [min(a, b) for a, b in zip(low, p)]
            high = [max(a, b) for a, b in zip(high, p)]

    metres = 0.3048 if model.english else 0.001
    def to_gltf(p):
        x, y, z = (c * metres for c in p)
        return (x, z, -y) if model.z_up else (x, y, z)
    places = [to_gltf(p) for p in model.all_places()]
    model_low = [min(p[k] for p in places) for k in range(3)]
    model_high = [max(p[k] for p in places) for k in range(3)]
    tolerance = 1e-4
    for k in range(3):
        if low[k] < model_low[k] - largest_od - tolerance or high[k] > model_high[k] + largest_od + tolerance:
            fail("axis %d: solids span %.4f to %.4f, the model %.4f to %.4f with %.4f around it"
                 % (k, low[k], high[k], model_low[k], model_high[k], largest_od))
        if low[k] > model_low[k] + tolerance or high[k] < model_high[k] - tolerance:
            fail("axis %d: solids span %.4f to %.4f and miss the model's %.4f to %.4f"
                 % (k, low[k], high[k], model_low[k], model_high[k]))

    names = {n.get("name") for n in nodes}
    for name, _ in model.points:
        if name not in names:
            fail("no node named %s" % name)
    placed = sum(1 for n in nodes if "mesh" in n)
    if placed and len(gltf["meshes"]) >= placed:
        fail("%d meshes for %d solids: repeated shapes share no mesh" % (len(gltf["meshes"]), placed))


# ---- damage ---------------------------------------------------------------------

def damage(model_path):
    """A model as a damaged file might leave it: a coordinate that is no
    number, a bend without its geometry, a point line commented out under
    its elements, a pipe section without dimensions and two points at one
    place."""
    m = Model(model_path)
    d = m.data
    struct.pack_into("<f", d, m.row_offset(m.row_named("100")) + 40, float("nan"))
    d[m.row_offset(m.row_named("30")) + 64] &= ~32 & 0xFF
    d[m.row_offset(m.row_named("110")) + 4] = ord("C")
    at = struct.unpack_from("<3f", m.row(m.row_named("210")), 40)
    struct.pack_into("<3f", d, m.row_offset(m.row_named("215")) + 40, *at)
    for n in range(1, m.u16(606) + 1):
        r = m.row(n)
        if r[0] == 43 and bytes(r[8:12]).split(b"\0")[0].rstrip() == b"P4":
            base = m.row_offset(n)
            d[base + 12:base + 21] = b"99      \0"
            d[base + 25:base + 34] = b"        \0"
    open(model_path, "wb").write(d)


def rename(model_path):
    """Two points named with characters beyond ASCII, on every line that
    names them: 40 as 4\u00fc (0x81, which the DXF's code page has) and 50
    as 5\u2500 (0xC4, which it lacks)."""
    m = Model(model_path)
    renamed = {"40": b"4\x81", "50": b"5\xc4"}
    for n in m.line_rows():
        r = m.row(n)
        if r[0] in (1, 2) and point_name(r) in renamed:
            new = renamed[point_name(r)]
            m.data[m.row_offset(n) + 5:m.row_offset(n) + 5 + len(new)] = new
    open(model_path, "wb").write(m.data)


def ruin(model_path):
    """Every coordinate of every point line no number: nothing to draw."""
    m = Model(model_path)
    for n in m.line_rows():
        if m.row(n)[0] in (1, 2):
            struct.pack_into("<3f", m.data, m.row_offset(n) + 40, *[float("nan")] * 3)
    open(model_path, "wb").write(m.data)


if __name__ == "__main__":
    what = sys.argv[1]
    if what == "dxf":
        check_dxf(sys.argv[2], sys.argv[3], [x for x in sys.argv[4].split(",") if x],
                  [x for x in sys.argv[5].split(",") if x])
    elif what == "glb":
        check_glb(sys.argv[2], sys.argv[3], float(sys.argv[4]))
    elif what == "damage":
        damage(sys.argv[2])
    elif what == "rename":
        rename(sys.argv[2])
    elif what == "ruin":
        ruin(sys.argv[2])
    sys.exit(1 if failures else 0)
