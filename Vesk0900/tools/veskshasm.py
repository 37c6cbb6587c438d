#!/usr/bin/env python3
"""Shader assembler: turns the engine's built-in shader programs, written in
Direct3D 9 shader assembly, into byte code and writes one C++ source with
the vertex and the pixel table.

Usage:
  veskshasm.py --out FILE.cpp --header HEADER.h vsNN.vsh... psNN.psh...
  veskshasm.py --sources-out FILE.cpp vsNN.vsh... psNN.psh...
                                    (the program texts as C++ strings, for
                                    tests that feed them to another assembler)
  veskshasm.py --check FILE...      (assemble only; errors as below)
  veskshasm.py --dump FILE          (print the tokens in hex)
  veskshasm.py --self-test          (checks the error reports; for ctest)

A program's id is the number in its file name (vs07.vsh is vertex shader
7). Errors are printed as "file:line: error: text" and end the run with
exit status 1, so the build stops on them.

Token stream (Direct3D 9 format; all tokens 32-bit little-endian):
  version    0xFFFE0000 vertex / 0xFFFF0000 pixel | major << 8 | minor
  instruction
    bits 0-15  opcode
    bits 24-27 token count after it (shader model 2 only)
  parameter (destination, source, declaration usage, relative address)
    bit 31 set; register number bits 0-10; register type bits 28-30 (low
    three bits) and 11-12 (high two bits); bit 13 relative addressing
    destination: write mask 16-19, result modifier 20-23
    source:      swizzle 16-23 (two bits per component), modifier 24-27
  end        0x0000FFFF
No comment tokens are written.
"""
import argparse
import re
import struct
import sys

# Register types.
R_TEMP, R_INPUT, R_CONST, R_ADDR, R_RASTOUT, R_ATTROUT, R_TEXCRDOUT = 0, 1, 2, 3, 4, 5, 6
R_CONSTINT, R_COLOROUT, R_DEPTHOUT, R_SAMPLER = 7, 8, 9, 10
R_TEXTURE = R_ADDR  # the same type number means t# in pixel shaders

# name: (opcode, has destination, source count, models)
VS1 = {'vs_1_1'}
VS2 = {'vs_2_0'}
VS = VS1 | VS2
PS1 = {'ps_1_1'}
PS2 = {'ps_2_0'}
ALL = VS | PS1 | PS2
ARITH = VS | PS2
OPS = {
    'mov': (1, True, 1, ALL),
    'add': (2, True, 2, ALL),
    'mad': (4, True, 3, ALL),
    'mul': (5, True, 2, ALL),
    'rcp': (6, True, 1, ARITH),
    'rsq': (7, True, 1, ARITH),
    'dp3': (8, True, 2, ALL),
    'dp4': (9, True, 2, ARITH),
    'min': (10, True, 2, ARITH),
    'max': (11, True, 2, ARITH),
    'slt': (12, True, 2, VS),
    'dst': (17, True, 2, VS),
    'lrp': (18, True, 3, VS2 | PS1 | PS2),
    'frc': (19, True, 1, VS2 | PS2),
    'm4x4': (20, True, 2, ARITH),
    'pow': (32, True, 2, VS2 | PS2),
    'crs': (33, True, 2, VS2 | PS2),
    'abs': (35, True, 1, VS2 | PS2),
    'nrm': (36, True, 1, VS2 | PS2),
    'rep': (38, False, 1, VS2),
    'endrep': (39, False, 0, VS2),
    'mova': (46, True, 1, VS2),
    'texcoord': (64, True, 0, PS1),
    'texkill': (65, True, 0, PS2),
    'tex': (66, True, 0, PS1),
    'texld': (66, True, 2, PS2),
    'expp': (78, True, 1, VS),
    'cmp': (88, True, 3, PS2),
}
OP_DCL, OP_DEFI, OP_DEF, OP_END = 31, 48, 81, 0xFFFF

USAGES = {'position': 0, 'blendweight': 1, 'blendindices': 2, 'normal': 3, 'psize': 4,
          'texcoord': 5, 'tangent': 6, 'binormal': 7, 'color': 10, 'fog': 11, 'depth': 12}
SAMPLER_TYPES = {'2d': 2, 'cube': 3, 'volume': 4}

SRC_NEGATE = 1
RESULT_SAT = 1
SHIFTS = {'x2': 1, 'x4': 2, 'd2': 0xF}

# Identity, the four replicas and the three rotations that ps_2_0 allows.
PS2_SWIZZLES = {0xE4, 0x00, 0x55, 0xAA, 0xFF, 0xC9, 0xD2, 0x1B}
# Instruction slots of the ps_2_0 macros; the rest take one.
PS2_SLOTS = {'nrm': 3, 'pow': 3, 'lrp': 2, 'crs': 2, 'm4x4': 4}
PS2_ARITH_LIMIT, PS2_TEX_LIMIT = 64, 32
VS_SLOTS = {'nrm': 3, 'pow': 3, 'lrp': 2, 'crs': 2, 'm4x4': 4}
MACROS = {'nrm', 'pow', 'lrp', 'crs', 'm4x4'}
VS_SLOT_LIMIT = {'vs_1_1': 128, 'vs_2_0': 256}
PS2_TEX_OPS = {'texld', 'texkill'}

COMPONENTS = {'x': 0, 'y': 1, 'z': 2, 'w': 3, 'r': 0, 'g': 1, 'b': 2, 'a': 3}

# (register letter(s)) -> (type, count, allowed as destination, as source) per model
REGISTERS = {
    'vs_1_1': {'r': (R_TEMP, 12, True, True), 'v': (R_INPUT, 16, False, True),
               'c': (R_CONST, 96, False, True), 'a': (R_ADDR, 1, True, False),
               'od': (R_ATTROUT, 2, True, False), 'ot': (R_TEXCRDOUT, 8, True, False)},
    'vs_2_0': {'r': (R_TEMP, 12, True, True), 'v': (R_INPUT, 16, False, True),
               'c': (R_CONST, 256, False, True), 'a': (R_ADDR, 1, True, False),
               'i': (R_CONSTINT, 16, False, True),
               'od': (R_ATTROUT, 2, True, False), 'ot': (R_TEXCRDOUT, 8, True, False)},
    'ps_1_1': {'r': (R_TEMP, 2, True, True), 'v': (R_INPUT, 2, False, True),
               'c': (R_CONST, 8, False, True), 't': (R_TEXTURE, 4, True, True)},
    'ps_2_0': {'r': (R_TEMP, 12, True, True), 'v': (R_INPUT, 2, False, True),
               'c': (R_CONST, 32, False, True), 't': (R_TEXTURE, 8, False, True),
               's': (R_SAMPLER, 16, False, True), 'oc': (R_COLOROUT, 4, True, False)},
}
# Registers without a number: name -> (type, number, models)
NAMED = {'opos': (R_RASTOUT, 0, VS), 'ofog': (R_RASTOUT, 1, VS),
         'odepth': (R_DEPTHOUT, 0, PS2)}


def reg_type(token):
    return ((token >> 28) & 7) | (((token >> 11) & 3) << 3)


class AsmError(Exception):
    def __init__(self, line, text):
        super().__init__(text)
        self.line = line
        self.text = text


def reg_token(rtype, num):
    return 0x80000000 | (num & 0x7FF) | ((rtype & 7) << 28) | ((rtype >> 3) << 11)


class Operand:
    """One parsed register reference."""

    def __init__(self):
        self.rtype = 0
        self.num = 0
        self.letter = ''
        self.relative = None    # (type, number, component) of the index register


class Assembler:
    def __init__(self, path, text):
        self.path = path
        self.lines = text.splitlines()
        self.model = None
        self.tokens = []
        self.line_no = 0
        self.arith_slots = 0
        self.tex_slots = 0

    def fail(self, text):
        raise AsmError(self.line_no, text)

    # --- operands ---------------------------------------------------------

    def parse_register(self, text, allow_relative):
        op = Operand()
        m = re.fullmatch(r'([a-zA-Z]+)(\d*)(?:\[(.*)\])?', text)
        if not m:
            self.fail("bad register '%s'" % text)
        letters, digits, rel = m.group(1).lower(), m.group(2), m.group(3)
        if letters in NAMED and not digits and rel is None:
            rtype, num, models = NAMED[letters]
            if self.model not in models:
                self.fail("register '%s' is not available in %s" % (text, self.model))
            op.rtype, op.num, op.letter = rtype, num, letters
            return op
        table = REGISTERS[self.model]
        if letters not in table:
            self.fail("bad register '%s'" % text)
        rtype, count, _, _ = table[letters]
        if not digits and rel is None:
            self.fail("register '%s' needs a number" % text)
        num = int(digits) if digits else 0
        if rel is not None:
            if not allow_relative or letters != 'c':
                self.fail("relative addressing is not allowed on '%s'" % text)
            offset, op.relative = self.parse_relative(rel)
            num += offset
        if num >= count:
            self.fail("register '%s' is out of range (%s has %d)" % (text, letters, count))
        op.rtype, op.num, op.letter = rtype, num, letters
        return op

    def parse_relative(self, text):
        """[a0.x + n] or [n + a0.x]: the offset and the index register."""
        m = re.fullmatch(r'\s*a0\.([xyzw])\s*(?:\+\s*(\d+)\s*)?', text, re.I)
        if not m:
            m2 = re.fullmatch(r'\s*(\d+)\s*\+\s*a0\.([xyzw])\s*', text, re.I)
            if not m2:
                self.fail("bad relative address '[%s]'" % text)
            offset, comp = m2.group(1), m2.group(2)
        else:
            comp, offset = m.group(1), m.group(2)
        if self.model not in VS:
            self.fail("relative addressing needs a vertex shader")
        if self.model == 'vs_1_1' and comp.lower() != 'x':
            self.fail("vs_1_1 indexes with a0.x only")
        return (int(offset) if offset else 0), (R_ADDR, 0, COMPONENTS[comp.lower()])

    def parse_mask(self, suffix):
        if not suffix:
            return 0xF
        mask, last = 0, -1
        for ch in suffix.lower():
            if ch not in COMPONENTS:
                self.fail("bad write mask '.%s'" % suffix)
            bit = COMPONENTS[ch]
            if bit <= last:
                self.fail("bad write mask '.%s' (components out of order)" % suffix)
            mask |= 1 << bit
            last = bit
        if self.model == 'ps_1_1' and mask not in (0x7, 0x8, 0xF):
            self.fail("bad write mask '.%s' (ps_1_1 writes .rgb, .a or all)" % suffix)
        return mask

    def parse_swizzle(self, suffix):
        if not suffix:
            return 0xE4
        comps = suffix.lower()
        if len(comps) > 4 or any(ch not in COMPONENTS for ch in comps):
            self.fail("bad swizzle '.%s'" % suffix)
        comps = comps + comps[-1] * (4 - len(comps))
        value = 0
        for i, ch in enumerate(comps):
            value |= COMPONENTS[ch] << (2 * i)
        if self.model == 'ps_1_1' and value not in (0xE4, 0xFF):
            self.fail("bad swizzle '.%s' (ps_1_1 allows .a only)" % suffix)
        if self.model == 'ps_2_0' and value not in PS2_SWIZZLES:
            self.fail("bad swizzle '.%s' (ps_2_0 allows replicas, .yzxw, .zxyw and .wzyx)" % suffix)
        return value

    def split_suffix(self, text):
        depth, cut = 0, -1
        for i, ch in enumerate(text):
            if ch == '[':
                depth += 1
            elif ch == ']':
                depth -= 1
            elif ch == '.' and depth == 0:
                cut = i
                break
        if cut < 0:
            return text, ''
        return text[:cut], text[cut + 1:]

    def dest(self, text):
        body, suffix = self.split_suffix(text.strip())
        op = self.parse_register(body, False)
        table = REGISTERS[self.model]
        if op.letter in table and not table[op.letter][2]:
            self.fail("register '%s' cannot be written" % body)
        return op, self.parse_mask(suffix)

    def source(self, text):
        text = text.strip()
        negate = text.startswith('-')
        if negate:
            text = text[1:].strip()
        body, suffix = self.split_suffix(text)
        op = self.parse_register(body, True)
        table = REGISTERS[self.model]
        if op.letter in table and not table[op.letter][3]:
            self.fail("register '%s' cannot be read" % body)
        swizzle = self.parse_swizzle(suffix)
        tokens = [reg_token(op.rtype, op.num) | (swizzle << 16)
                  | ((SRC_NEGATE if negate else 0) << 24)]
        if op.relative:
            tokens[0] |= 1 << 13
            if self.model != 'vs_1_1':
                rtype, num, comp = op.relative
                tokens.append(reg_token(rtype, num) | (comp * 0x55) << 16)
        return tokens

    # --- statements -------------------------------------------------------

    def emit(self, opcode, params):
        length = len(params) if self.model in ('vs_2_0', 'ps_2_0') else 0
        self.tokens.append(opcode | (length << 24))
        self.tokens.extend(params)

    def dest_token(self, text, modifiers):
        op, mask = self.dest(text)
        token = reg_token(op.rtype, op.num) | (mask << 16)
        for mod in modifiers:
            if mod == 'sat' and self.model not in VS:
                token |= RESULT_SAT << 20
            elif mod in SHIFTS and self.model == 'ps_1_1':
                token |= SHIFTS[mod] << 24
            else:
                self.fail("instruction modifier '_%s' is not available in %s" % (mod, self.model))
        return token

    def do_def(self, name, args):
        is_int = name == 'defi'
        if is_int and self.model != 'vs_2_0':
            self.fail("defi needs vs_2_0")
        if len(args) != 5:
            self.fail("%s takes a register and four values" % name)
        body, suffix = self.split_suffix(args[0].strip())
        op = self.parse_register(body, False)
        if suffix or op.rtype != (R_CONSTINT if is_int else R_CONST):
            self.fail("%s needs a whole %s register" % (name, 'i' if is_int else 'c'))
        params = [reg_token(op.rtype, op.num) | 0xF0000]
        for value in args[1:]:
            try:
                if is_int:
                    params.append(struct.unpack('<I', struct.pack('<i', int(value)))[0])
                else:
                    params.append(struct.unpack('<I', struct.pack('<f', float(value)))[0])
            except (ValueError, struct.error):
                self.fail("bad value '%s'" % value.strip())
        self.emit(OP_DEFI if is_int else OP_DEF, params)

    def do_dcl(self, name, args):
        if len(args) != 1:
            self.fail("%s takes one register" % name)
        kind = name[4:] if name.startswith('dcl_') else ''
        body, suffix = self.split_suffix(args[0].strip())
        op = self.parse_register(body, False)
        mask = self.parse_mask(suffix)
        if self.model in VS:
            m = re.fullmatch(r'([a-z]+?)(\d*)', kind)
            if not m or m.group(1) not in USAGES or op.rtype != R_INPUT:
                self.fail("bad declaration '%s %s'" % (name, args[0].strip()))
            usage = 0x80000000 | USAGES[m.group(1)] | (int(m.group(2) or 0) << 16)
        elif op.rtype == R_SAMPLER:
            if kind not in SAMPLER_TYPES:
                self.fail("bad sampler declaration '%s'" % name)
            usage = 0x80000000 | (SAMPLER_TYPES[kind] << 27)
        else:
            if kind or self.model != 'ps_2_0' or op.rtype not in (R_INPUT, R_TEXTURE):
                self.fail("bad declaration '%s %s'" % (name, args[0].strip()))
            usage = 0x80000000
        self.emit(OP_DCL, [usage, reg_token(op.rtype, op.num) | (mask << 16)])

    def do_instruction(self, name, args):
        parts = name.split('_')
        base, modifiers = parts[0], parts[1:]
        if base not in OPS:
            self.fail("unknown instruction '%s'" % name)
        opcode, has_dest, sources, models = OPS[base]
        if self.model not in models:
            self.fail("instruction '%s' is not available in %s" % (base, self.model))
        wanted = sources + (1 if has_dest else 0)
        if len(args) != wanted:
            self.fail("'%s' takes %d operands, not %d" % (base, wanted, len(args)))
        params = []
        if has_dest:
            params.append(self.dest_token(args[0], modifiers))
        elif modifiers:
            self.fail("instruction modifier on '%s'" % base)
        reads = []
        for arg in args[1 if has_dest else 0:]:
            tokens = self.source(arg)
            reads.append(tokens)
            params.extend(tokens)
        self.check_read_ports(reads)
        self.check_macro(base, params, reads)
        self.count_slots(base)
        if base == 'rep' and [reg_type(p) for p in params] != [R_CONSTINT]:
            self.fail("rep takes an integer register")
        if base == 'mova' or (base == 'mov' and self.model == 'vs_1_1' and
                              reg_type(params[0]) == R_ADDR):
            if (params[0] >> 16) & 0xF != 1:
                self.fail("the address register takes the .x mask")
        self.emit(opcode, params)

    def check_read_ports(self, reads):
        # Vertex shaders read one constant register per instruction; vs_1_1
        # also reads only one input register.
        if self.model not in VS:
            return
        consts = {(t[0] & 0x27FF, tuple(t[1:])) for t in reads if reg_type(t[0]) == R_CONST}
        if len(consts) > 1:
            self.fail("an instruction reads at most one constant register")
        inputs = {t[0] & 0x7FF for t in reads if reg_type(t[0]) == R_INPUT}
        if self.model == 'vs_1_1' and len(inputs) > 1:
            self.fail("a vs_1_1 instruction reads at most one input register")

    def check_macro(self, base, params, reads):
        # Macros expand into several instructions, so their result must not
        # overwrite an input they still read.
        if base in MACROS and any((t[0] & 0x7FF) == (params[0] & 0x7FF) and
                                  reg_type(t[0]) == reg_type(params[0]) for t in reads):
            self.fail("'%s' cannot write a register it reads" % base)
        if base == 'frc' and self.model == 'vs_2_0' and (params[0] >> 16) & 0xF not in (0x2, 0x3):
            self.fail("frc writes .y or .xy in vs_2_0")

    def count_slots(self, base):
        if self.model in VS:
            self.arith_slots += VS_SLOTS.get(base, 1)
            if self.arith_slots > VS_SLOT_LIMIT[self.model]:
                self.fail("more than %d instruction slots" % VS_SLOT_LIMIT[self.model])
        if self.model != 'ps_2_0':
            return
        if base in PS2_TEX_OPS:
            self.tex_slots += 1
            if self.tex_slots > PS2_TEX_LIMIT:
                self.fail("more than %d texture instructions" % PS2_TEX_LIMIT)
        else:
            self.arith_slots += PS2_SLOTS.get(base, 1)
            if self.arith_slots > PS2_ARITH_LIMIT:
                self.fail("more than %d arithmetic instruction slots" % PS2_ARITH_LIMIT)

    def statement(self, text):
        m = re.match(r'([A-Za-z_0-9]+)\s*(.*)$', text)
        if not m:
            self.fail("bad statement '%s'" % text)
        name, rest = m.group(1).lower(), m.group(2)
        args = [a for a in split_args(rest)] if rest.strip() else []
        if self.model is None:
            if name not in REGISTERS or args:
                self.fail("a program starts with its model (vs_1_1, vs_2_0, ps_1_1, ps_2_0)")
            self.model = name
            major, minor = int(name[3]), int(name[5])
            base = 0xFFFE0000 if name.startswith('vs') else 0xFFFF0000
            self.tokens.append(base | (major << 8) | minor)
            return
        if name in ('def', 'defi'):
            self.do_def(name, args)
        elif name == 'dcl' or name.startswith('dcl_'):
            if self.model == 'ps_1_1':
                self.fail("ps_1_1 has no declarations")
            self.do_dcl(name, args)
        else:
            self.do_instruction(name, args)

    def run(self):
        for index, raw in enumerate(self.lines):
            self.line_no = index + 1
            text = re.split(r'//|;', raw, maxsplit=1)[0].strip()
            if text:
                self.statement(text)
        if self.model is None:
            self.line_no = len(self.lines)
            self.fail("empty program")
        self.tokens.append(OP_END)
        return self.tokens


def split_args(text):
    args, depth, cur = [], 0, ''
    for ch in text:
        if ch == '[':
            depth += 1
        elif ch == ']':
            depth -= 1
        if ch == ',' and depth == 0:
            args.append(cur.strip())
            cur = ''
        else:
            cur += ch
    args.append(cur.strip())
    return args


def assemble_file(path):
    with open(path, encoding='ascii', errors='replace') as handle:
        return Assembler(path, handle.read()).run()


def program_id(path):
    m = re.search(r'(vs|ps)(\d+)\.[vp]sh$', path.replace('\\', '/'))
    if not m:
        return None, None
    return m.group(1), int(m.group(2))


# Program ids per table (1..n); the header declares the same sizes.
TABLE_SIZES = {'vs': 22, 'ps': 24}


def write_source(out, header, programs):
    lines = ['// Generated by veskshasm.py from the shader programs; do not edit.',
             '#include "%s"' % header, '', '#include <cstdint>', '',
             'namespace Vesk {', '', 'namespace {', '']
    for (kind, ident), tokens in sorted(programs.items()):
        lines.append('const uint32_t kv%s%02d[] = {' % (kind.upper(), ident))
        for i in range(0, len(tokens), 6):
            lines.append('    ' + ', '.join('0x%08Xu' % t for t in tokens[i:i + 6]) + ',')
        lines.append('};')
    lines += ['', '}  // namespace', '']
    for kind, table, count in (('vs', 'g_vpkBuiltInVertexShaderCode', 'kiBuiltInVertexShaders'),
                               ('ps', 'g_vpkBuiltInPixelShaderCode', 'kiBuiltInPixelShaders')):
        lines.append('const uint32_t* const %s[%s + 1] = {' % (table, count))
        lines.append('    nullptr,')
        for ident in range(1, TABLE_SIZES[kind] + 1):
            name = 'kv%s%02d' % (kind.upper(), ident) if (kind, ident) in programs else 'nullptr'
            lines.append('    %s,' % name)
        lines.append('};')
        lines.append('')
    lines.append('}  // namespace Vesk')
    with open(out, 'w', encoding='ascii') as handle:
        handle.write('\n'.join(lines) + '\n')


# Bad programs and the report each must give: (model and text, line, message).
SELF_TEST_CASES = [
    ('vs_2_0\nfoo r0, r1', 2, "unknown instruction 'foo'"),
    ('vs_2_0\nmov r0, q3', 2, "bad register 'q3'"),
    ('vs_2_0\n\nmov r0.xq, r1', 3, "bad write mask '.xq'"),
    ('vs_2_0\nmov r0.yx, r1', 2, "components out of order"),
    ('vs_2_0\nmov r0, c256', 2, "out of range"),
    ('vs_2_0\nmov r0, r1.xyzwx', 2, "bad swizzle"),
    ('vs_1_1\nmova a0.x, r0.x', 2, "'mova' is not available in vs_1_1"),
    ('vs_2_0\nadd r0, c1, c2', 2, "at most one constant register"),
    ('vs_1_1\nadd r0, v1, v2', 2, "at most one input register"),
    ('vs_2_0\nmov_sat oD0, r0', 2, "'_sat' is not available"),
    ('vs_2_0\nmov oFog, c[r0.x]', 2, "bad relative address"),
    ('vs_2_0\nmad r0, r1, r2', 2, "takes 4 operands, not 3"),
    ('ps_2_0\nmov r0, r1.xzyw', 2, "bad swizzle '.xzyw'"),
    ('ps_2_0\nlrp r0, r1, r2, r0', 2, "'lrp' cannot write a register it reads"),
    ('vs_2_0\nfrc r0, r1', 2, "frc writes .y or .xy"),
    ('ps_2_0\nmov oC0, t0\nmov r0, 1', 3, "bad register '1'"),
    ('ps_1_1\nmov r0.xy, t0', 2, "bad write mask"),
    ('ps_2_0\n' + 'mov r0, r1\n' * 65, 66, "more than 64 arithmetic"),
    ('def c0, 1, 2, 3, 4', 1, "starts with its model"),
    ('// nothing', 1, "empty program"),
]


def self_test():
    """Runs the assembler as the build does on bad and good programs and
    checks its exit status and its file:line reports."""
    import contextlib
    import io
    import os
    import tempfile
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, 'out.cpp')

        def run(files):
            errors = io.StringIO()
            with contextlib.redirect_stderr(errors):
                status = main(['--out', out] + files)
            return status, errors.getvalue()

        for index, (text, line, message) in enumerate(SELF_TEST_CASES):
            path = os.path.join(folder, 'vs%02d.vsh' % (index + 1))
            with open(path, 'w', encoding='ascii') as handle:
                handle.write(text + '\n')
            status, errors = run([path])
            expected = '%s:%d: error:' % (path, line)
            if status != 1 or expected not in errors or message not in errors:
                failures.append('case %d: status %d, report %r' % (index + 1, status, errors))
            if os.path.exists(out):
                failures.append('case %d: output written despite the error' % (index + 1))
                os.remove(out)
        good = os.path.join(folder, 'vs03.vsh')
        with open(good, 'w', encoding='ascii') as handle:
            handle.write('vs_1_1 // comment\ndcl_position v0\nm4x4 oPos, v0, c0\n')
        status, errors = run([good])
        with open(out, encoding='ascii') as handle:
            source = handle.read()
        if status != 0 or errors or 'kvVS03[]' not in source or '0x0000FFFFu' not in source:
            failures.append('good program: status %d, report %r' % (status, errors))
    for failure in failures:
        print(failure, file=sys.stderr)
    print('%d of %d checks failed' % (len(failures), len(SELF_TEST_CASES) + 1))
    return 1 if failures else 0


def write_texts(out, texts):
    """vesktest::g_vpkVertexShaderSource / g_vpkPixelShaderSource by id."""
    lines = ['// Generated by veskshasm.py from the shader programs; do not edit.', '',
             'namespace vesktest {', '']
    for kind, table in (('vs', 'g_vpkVertexShaderSource'), ('ps', 'g_vpkPixelShaderSource')):
        size = TABLE_SIZES[kind] + 1
        lines.append('extern const char* const %s[%d];' % (table, size))
        lines.append('const char* const %s[%d] = {' % (table, size))
        lines.append('    nullptr,')
        for ident in range(1, size):
            text = texts.get((kind, ident))
            if text is None:
                lines.append('    nullptr,')
                continue
            escaped = text.replace('\\', '\\\\').replace('"', '\\"')
            for row in escaped.splitlines():
                lines.append('    "%s\\n"' % row)
            lines[-1] += ','
        lines.append('};')
        lines.append('')
    lines.append('}  // namespace vesktest')
    with open(out, 'w', encoding='ascii') as handle:
        handle.write('\n'.join(lines) + '\n')


def main(argv):
    if argv == ['--self-test']:
        return self_test()
    parser = argparse.ArgumentParser(description='Direct3D 9 shader assembler')
    parser.add_argument('--out')
    parser.add_argument('--header', default='veskCore/veskBuiltInShaders.h')
    parser.add_argument('--sources-out')
    parser.add_argument('--check', action='store_true')
    parser.add_argument('--dump', action='store_true')
    parser.add_argument('files', nargs='+')
    args = parser.parse_args(argv)
    programs, failed = {}, False
    for path in args.files:
        try:
            tokens = assemble_file(path)
        except AsmError as err:
            print('%s:%d: error: %s' % (path, err.line, err.text), file=sys.stderr)
            failed = True
            continue
        except OSError as err:
            print('%s:0: error: %s' % (path, err.strerror), file=sys.stderr)
            failed = True
            continue
        if args.dump:
            print(' '.join('%08X' % t for t in tokens))
        kind, ident = program_id(path)
        if args.out:
            if kind is None or (kind, ident) in programs or not 1 <= ident <= TABLE_SIZES[kind]:
                print('%s:0: error: the file name gives no unique program id in the table' % path,
                      file=sys.stderr)
                failed = True
                continue
            if (kind == 'vs') != ((tokens[0] >> 16) == 0xFFFE):
                print('%s:1: error: the model does not match the file name' % path, file=sys.stderr)
                failed = True
                continue
            programs[(kind, ident)] = tokens
    if failed:
        return 1
    if args.out:
        write_source(args.out, args.header, programs)
    if args.sources_out:
        texts = {}
        for path in args.files:
            with open(path, encoding='ascii', errors='replace') as handle:
                texts[program_id(path)] = handle.read()
        write_texts(args.sources_out, texts)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
