#!/usr/bin/env python3
"""Script binding generator: from a description of native classes, writes
the module's registration records, its name and integer tables, one
instance class, descriptor class and method dispatcher per class, and the
module's registration function.

Usage: zslbindgen.py --out-dir DIR [--manifest-dir DIR] DESC...
For DESC "Name.desc" it writes DIR/Name.zslbind.h and DIR/Name.zslbind.cpp;
the registration function is ZslRegister_Name(CZSLProcess*).

Description format (one statement per line, "#" starts a comment):

  include "header.h"        header the generated code needs (native types)
  natives typed             the natives are typed functions (see below)
  statics apart             the instance dispatchers answer false for the
                            static slots, which only the descriptor's
                            static dispatcher serves
                            (inside a class: that class's only)
  manifest                  a game batch: registration refuses a class whose
                            registered base has another slot or member count
                            than the description expects, and the generator
                            writes Name.manifest (every class's layout: what
                            archives' call indices depend on); with
                            --manifest-dir DIR it fails when DIR/Name.manifest
                            differs
  extern CName [members N] [slots M] [native T]
                            a class of another module, known through its
                            global wrapper id variable ZslGwid_CName; for
                            classes deriving from it: N its member count
                            with its bases', M its method slot count.
                            Pointer-table entries follow the extern lines.
                            T: its C++ type, for parameters of typed natives.
  class CName [: CBase]     starts a class; records follow the class order,
                            and a base of this module must come first
    native Type             C++ type behind the class (default: CName; a
                            pending class without it holds nothing)
    offset N                type offset in the module (default: the class's
                            position)
    prefix p                variable-name prefix of the type
    symbol S                stem of the generated C++ names (ZslGwid_S,
                            ZslDispatch_S, ...) where the class's own name
                            is taken by another module's class; the natives
                            keep the class's name, so the two classes can
                            share them
    byref                   the class is handled by reference
    valuetext               introspection shows a value: the hand-written
                            YStr ZslValueText_<Class>(const Native&)
    holders                 the instance members live in the native object:
                            the hand-written CClassInstance* ZslMemberHolder_
                            <Class>(CZSLProcess*, Native*, int32_t index)
                            makes the holder of one (null: not exposed);
                            a derived class's indices count its inherited
                            members first; for a member "^C" (C a class of
                            this module) the generated ZslPointerMember_C
                            (CZSLProcess*, CZslPtrSlot*) makes a holder that
                            assigns into a CZslPtrMember<Native> (and
                            ZslNewScalarPtrMember one to a simple value),
                            see zsl/zslPtrMember.h
    statics                 the static members live in native storage: the
                            hand-written CClassInstance* ZslStaticMember_
                            <Class>(CZSLProcess*, int32_t index) makes the
                            holder of one (null: not exposed); the
                            descriptor deletes it, so it borrows the value
    tree                    introspection shows the native object's own
                            children: the hand-written int32_t ZslTreeCount_
                            <Class>(const Native&), YStr ZslTreeName_<Class>
                            (const Native&, int32_t) and CIntrospectionNode*
                            ZslTreeChild_<Class>(const Native&, int32_t,
                            CZslTreeKept&) give their count, names and nodes;
                            the nodes stay in the instance's CZslTreeKept
                            (zsl/zslIntrospection.h) while it lives
    basepart                introspection shows a native base part: the
                            hand-written CClassInstance* ZslNativeBasePart_
                            <Class>(CZSLProcess*, const Native&) makes it
    pending                 no natives yet: every method fails (VM error 3),
                            the inherited constructor (slot 0) too
    fields                  the members are fields of the native object:
                            the holders are generated (ZslMemberHolder_
                            <Class>), by the member's type: a borrowed value
                            holder (int bool real bitset char vec2 vec3 vec4
                            string rect point color), a borrowing wrapper of
                            a class field, a borrowing wrapper of the object
                            a "^C" field points to when the holder is made,
                            a borrowing procref holder; inherited indices go
                            to the base's ZslMemberHolder_<Base> (an extern
                            base needs its "native T")
    noinstances             a static-only class that makes no instances: its
                            descriptor's NewInstance and NewReference give null
    precompiled             the descriptor reports the class as precompiled
    clears                  the destructor slot first runs the hand-written
                            ZslNative_<Class>_destructor(Native*) on the
                            native object, also on a borrowed one
    guarded                 the native object may die before its wrappers:
                            a call on a wrapper whose object has gone
                            reports VM error 4 (CZslNativeLife ties them)
    const Name Value        an integer constant (seen as a bitset)
    member [static] TYPE Name [field F]
                            F: the native field (default: Name)
    method [static] [ctx] [pending] TYPE Name(TYPE Name, ...)
                            pending: recorded, but a call reports
                            "<Class>.<Method> is not bound yet" and fails
                            (VM error 3)
    method -                an empty slot
    answer SLOT [ctx] TYPE Name(...)   the dispatcher serves the inherited
                            slot with this class's own native; the record
                            keeps the base's entry
    override SLOT [static] [ctx] TYPE Name(...)   replaces a base slot
    override SLOT -         withholds a base slot

TYPE is a built-in name (void int bool real char bitset vec2 vec3 vec4 mat2
mat3 mat4 string rect point color array procref) or a class of this module
or an extern one; "^T" is a pointer, "ref T" a reference; a callable type
adds its signature, the return type first: "procref<void@string>".

Method slots follow the record: a root class lists slot 0 (constructor),
1 (destructor) and 2 (op_Assign) itself, as methods or "-"; a derived
class starts after its base's slots. "ctx" marks a native method that
takes the VM context. The dispatcher calls one hand-written function per
method, ZslNative_<Class>_<Method>, with _2, _3, ... for later overloads of
a name (dots of nested class names become underscores).

Typed natives: the generated case reads the arguments and writes the
result (zsl/zslBindCall.h), so a native is a plain function. Parameters:
int int32_t, bool, real float, char, bitset uint32_t, string const YStr&,
vec2 vec3 vec4 mat2 mat3 mat4 const Vec2& ... const Mat4& (mat2 and mat3 as
ZslMat2 and ZslMat3 of "zsl/zslInstValue.h"), the other value types
(rect point color) const void* to their bytes, array the array instance
as CClassInstance* (null when none), procref const CProcRef*
(null when unset; the description includes "zsl/zslInstProcRef.h"),
"ref string" YStr*, "ref int", "^int" and the other scalar references and
pointers a pointer to the variable (null when none), a class C const C&, "ref C" C&, "^C" C* (null allowed);
C is the class's native type (an extern class: its instance, CClassInstance*). Results: the same scalars, string YStr,
"ref string" YStr*, "ref int" and the other scalar references a pointer
to the variable (null: null result), "ref vec3" and the other value
references (vec2 vec4 rect point color) a pointer to the value, shown by a
value instance that borrows it (null: null result), vec2 ... mat4 by value as their
value types and rect point color as YRct YPnt YColor (a new value instance), C by value, "ref C" or "^C" as C*
(null: null result); "ref E" or "^E" of an extern class E without a native
type as the instance the native made (CClassInstance*), which goes with the
calling frame. A class argument not of the declared class nor
derived from it, and a null or empty one where the native takes a value
or a reference (const C&, C&, vec3, rect ...), reports VM error 4 and
reaches no native.
Instance methods take the native object first (T* p_pxSelf); a null
object gives a zero result without calling. Constructors take the
instance (CClassInstance*) and the arguments and return the new object,
which the instance then owns; destructors need no native. "ctx" methods
take the call (CBindCall&) after the object.
"""

import argparse
import os
import re
import sys

BUILTIN_TYPES = {
    "void": 0, "int": 1, "bool": 2, "real": 3, "char": 4, "bitset": 5,
    "vec2": 6, "vec3": 7, "vec4": 8, "mat2": 9, "mat3": 10, "mat4": 11,
    "string": 12, "rect": 13, "point": 14, "color": 15, "array": 16,
    "procref": 17,
}
MODE_VALUE, MODE_REF, MODE_POINTER = 0, 1, 2
MAX_VARINT = (1 << 28) - 1


class DescError(Exception):
    pass


def varint(value):
    """Prefix varint: the count of low 1-bits of the first byte is the
    number of bytes that follow."""
    if value < 0 or value > MAX_VARINT:
        raise DescError("value %d does not fit a record number" % value)
    extra = 0
    while extra < 3 and (value >> (7 * (extra + 1))) != 0:
        extra += 1
    raw = (value << (extra + 1)) | ((1 << extra) - 1)
    return bytes((raw >> (8 * i)) & 0xFF for i in range(extra + 1))


class TypeSpec:
    def __init__(self, name, mode, signature):
        self.name = name
        self.mode = mode
        self.signature = signature  # list of TypeSpec or None


class Method:
    def __init__(self, name, ret, params, static, ctx, slot=None):
        self.name = name  # None: empty slot
        self.ret = ret
        self.params = params  # list of (TypeSpec, name)
        self.static = static
        self.ctx = ctx
        self.slot = slot
        self.native = None
        self.where = None
        self.pending = False


class ClassDesc:
    def __init__(self, name, base, line):
        self.name = name
        self.base = base
        self.line = line
        self.native = name
        self.native_given = False
        self.offset = None
        self.prefix = None
        self.consts = []
        self.members = []  # (TypeSpec, name, static)
        self.methods = []
        self.overrides = []
        self.inherited_members = 0
        self.first_slot = 0
        self.slot_count = 0
        self.byref = False
        self.pending = False
        self.guarded = False
        self.clears = False
        self.valuetext = False
        self.holders = False
        self.statics = False
        self.statics_apart = False
        self.basepart = False
        self.tree = False
        self.noinstances = False
        self.precompiled = False
        self.fields = False
        self.field_names = {}  # member name -> native field
        self.answers = []


def split_type_and_name(text, where):
    parts = text.strip().rsplit(None, 1)
    if len(parts) != 2:
        raise DescError("%s: expected a type and a name in '%s'" % (where, text.strip()))
    return parts[0], parts[1]


def parse_type(text, where):
    text = text.strip()
    mode = MODE_VALUE
    if text.startswith("^"):
        mode, text = MODE_POINTER, text[1:].strip()
    elif text.startswith("ref "):
        mode, text = MODE_REF, text[4:].strip()
    signature = None
    match = re.fullmatch(r"([A-Za-z_][\w.]*)\s*(?:<(.*)>)?", text)
    if not match:
        raise DescError("%s: bad type '%s'" % (where, text))
    if match.group(2) is not None:
        signature = [parse_type(entry, where) for entry in match.group(2).split("@")]
    return TypeSpec(match.group(1), mode, signature)


def parse_method(text, where, slot=None):
    words = text.split()
    static = ctx = pending = False
    while words and words[0] in ("static", "ctx", "pending"):
        static = static or words[0] == "static"
        ctx = ctx or words[0] == "ctx"
        pending = pending or words[0] == "pending"
        words.pop(0)
    rest = " ".join(words)
    if rest == "-":
        return Method(None, None, [], False, False, slot)
    match = re.fullmatch(r"(.+?)\s+([A-Za-z_]\w*)\s*\((.*)\)", rest)
    if not match:
        raise DescError("%s: bad method '%s'" % (where, text))
    params = []
    if match.group(3).strip():
        for param in match.group(3).split(","):
            type_text, name = split_type_and_name(param, where)
            params.append((parse_type(type_text, where), name))
    method = Method(match.group(2), parse_type(match.group(1), where), params, static, ctx, slot)
    method.pending = pending
    return method


class Module:
    def __init__(self, name):
        self.name = name
        self.includes = []
        self.externs = {}  # name -> (entry index, member count, slot count)
        self.extern_natives = {}  # name -> C++ type, for typed natives' parameters
        self.classes = []
        self.typed = False
        self.manifest = False
        self.statics_apart = False

    def find_class(self, name):
        for cls in self.classes:
            if cls.name == name:
                return cls
        return None

    def param_class(self, name):
        """A class of this module, or an extern one with its native type."""
        cls = self.find_class(name)
        if cls is None and name in self.extern_natives:
            cls = ClassDesc(name, None, "extern")
            cls.native = self.extern_natives[name]
        return cls


def parse_desc(path):
    module = Module(os.path.splitext(os.path.basename(path))[0])
    cls = None
    with open(path, encoding="utf-8") as handle:
        for number, raw in enumerate(handle, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            where = "%s:%d" % (path, number)
            keyword, _, rest = line.partition(" ")
            rest = rest.strip()
            cls = parse_statement(module, cls, keyword, rest, where)
    return module


def parse_statement(module, cls, keyword, rest, where):
    if keyword == "include":
        module.includes.append(rest.strip('"'))
    elif keyword == "extern":
        words = rest.split()
        pairs = dict(zip(words[1::2], words[2::2]))
        if len(words) % 2 == 0 or not set(pairs) <= {"members", "slots", "native"}:
            raise DescError("%s: bad extern '%s'" % (where, rest))
        sizes = {key: int(value) for key, value in pairs.items() if key != "native"}
        module.externs[words[0]] = (len(module.externs), sizes.get("members", 0), sizes.get("slots", 0))
        if "native" in pairs:
            module.extern_natives[words[0]] = pairs["native"]
    elif keyword == "manifest":
        module.manifest = True
    elif keyword == "statics" and rest == "apart" and cls is not None:
        cls.statics_apart = True
    elif keyword == "statics" and rest == "apart":
        module.statics_apart = True
    elif keyword == "natives":
        if rest != "typed":
            raise DescError("%s: unknown natives form '%s'" % (where, rest))
        module.typed = True
    elif keyword == "class":
        name, _, base = rest.partition(":")
        cls = ClassDesc(name.strip(), base.strip() or None, where)
        if module.find_class(cls.name) is not None:
            raise DescError("%s: class %s is described twice" % (where, cls.name))
        module.classes.append(cls)
    elif cls is None:
        raise DescError("%s: '%s' outside a class" % (where, keyword))
    else:
        parse_class_statement(cls, keyword, rest, where)
    return cls


def parse_class_statement(cls, keyword, rest, where):
    if keyword == "native":
        cls.native = rest
        cls.native_given = True
    elif keyword == "offset":
        cls.offset = int(rest)
    elif keyword == "symbol":
        SYMBOL_STEMS[cls.name] = rest
    elif keyword == "prefix":
        cls.prefix = rest
    elif keyword in ("byref", "pending", "guarded", "clears", "valuetext", "holders", "statics", "basepart", "noinstances",
                     "precompiled", "fields", "tree"):
        setattr(cls, keyword, True)
    elif keyword == "const":
        name, value = rest.split()
        cls.consts.append((name, int(value, 0)))
    elif keyword == "member":
        static = rest.startswith("static ")
        text, _, field = (rest[7:] if static else rest).partition(" field ")
        type_text, name = split_type_and_name(text, where)
        cls.members.append((parse_type(type_text, where), name, static))
        cls.field_names[name] = field.strip() or name
    elif keyword == "method":
        cls.methods.append(parse_method(rest, where))
        cls.methods[-1].where = where
    elif keyword == "answer":
        slot, _, text = rest.partition(" ")
        cls.answers.append(parse_method(text, where, int(slot)))
        cls.answers[-1].where = where
    elif keyword == "override":
        slot, _, text = rest.partition(" ")
        cls.overrides.append(parse_method(text, where, int(slot)))
        cls.overrides[-1].where = where
    else:
        raise DescError("%s: unknown statement '%s'" % (where, keyword))


class Encoder:
    """Builds the module's tables and records."""

    def __init__(self, module):
        self.module = module
        self.names = [""]
        self.integers = []

    def name_index(self, name):
        if name not in self.names:
            self.names.append(name)
        return self.names.index(name)

    def integer_index(self, value):
        if value not in self.integers:
            self.integers.append(value)
        return self.integers.index(value)

    def type_code(self, name, where):
        if name in BUILTIN_TYPES:
            return (BUILTIN_TYPES[name] << 2) | 3
        cls = self.module.find_class(name)
        if cls is not None:
            return cls.offset << 1
        if name in self.module.externs:
            return (self.module.externs[name][0] << 2) | 1
        raise DescError("%s: unknown type %s" % (where, name))

    def signature(self, spec, where):
        out = varint(len(spec.signature))
        for entry in spec.signature:
            out += varint((self.type_code(entry.name, where) << 2) | entry.mode)
        return out

    def method(self, method, where):
        if method.name is None:
            return varint(0)
        out = varint(self.name_index(method.name))
        word = (self.type_code(method.ret.name, where) << 4) | (method.ret.mode << 2)
        word |= (2 if method.static else 0) | (1 if method.ctx else 0)
        out += varint(word) + varint(len(method.params))
        for spec, name in method.params:
            out += varint(self.name_index(name))
            out += varint((self.type_code(spec.name, where) << 3) | (spec.mode << 1) | (spec.signature is not None))
            if spec.signature is not None:
                out += self.signature(spec, where)
        return out

    def record(self, cls):
        where = cls.line
        base = self.type_code(cls.base, where) if cls.base else 3
        flags = (cls.inherited_members << 3) | (4 if cls.consts else 0)
        flags |= (2 if cls.members else 0) | (1 if cls.overrides else 0)
        out = varint(self.name_index(cls.name)) + varint(cls.offset) + varint(base) + varint(flags)
        for count in (len(cls.consts), len(cls.members), len(cls.overrides)):
            out += varint(count) if count else b""
        out += varint(len(cls.methods))
        for name, value in cls.consts:
            out += varint(self.name_index(name)) + varint(self.integer_index(value))
        for spec, name, static in cls.members:
            word = (self.type_code(spec.name, where) << 4) | (spec.mode << 2)
            word |= (2 if static else 0) | (1 if spec.signature is not None else 0)
            out += varint(self.name_index(name)) + varint(word)
            if spec.signature is not None:
                out += self.signature(spec, where)
        for method in cls.overrides:
            out += varint(method.slot) + self.method(method, method.where)
        for method in cls.methods:
            out += self.method(method, method.where)
        return out


def resolve_layout(module):
    """Offsets, inherited member counts and slot numbers of every class."""
    for position, cls in enumerate(module.classes):
        if cls.offset is None:
            cls.offset = position
    for position, cls in enumerate(module.classes):
        base_slots = 0
        if cls.base:
            resolve_base(module, cls, position)
            base_slots = cls.first_slot
        for method in cls.overrides:
            if method.slot >= base_slots:
                raise DescError("%s: %s overrides slot %d, its base has %d" % (cls.line, cls.name, method.slot,
                                                                               base_slots))
        for method in cls.answers:
            if method.slot >= base_slots or method.name is None:
                raise DescError("%s: %s answers slot %d, its base has %d" % (cls.line, cls.name, method.slot,
                                                                            base_slots))
        cls.first_slot = base_slots
        cls.slot_count = base_slots + len(cls.methods)
        if cls.pending and not cls.native_given:
            # No native class yet: the instances hold nothing.
            cls.native = "CZslPendingNative"
        name_native(cls)


def resolve_base(module, cls, position):
    """Inherited member and slot counts from the base."""
    base = module.find_class(cls.base)
    if base is not None:
        if module.classes.index(base) >= position:
            raise DescError("%s: base %s must be described before %s" % (cls.line, cls.base, cls.name))
        cls.inherited_members = base.inherited_members + len(base.members)
        cls.first_slot = base.slot_count
    elif cls.base in module.externs:
        cls.inherited_members = module.externs[cls.base][1]
        cls.first_slot = module.externs[cls.base][2]
    else:
        raise DescError("%s: unknown base %s" % (cls.line, cls.base))


def name_native(cls):
    seen = {}
    stem = cls.name.replace(".", "_")
    for method in cls.overrides + cls.methods + cls.answers:
        if method.name is None:
            continue
        seen[method.name] = seen.get(method.name, 0) + 1
        suffix = "" if seen[method.name] == 1 else "_%d" % seen[method.name]
        method.native = "ZslNative_%s_%s%s" % (stem, method.name, suffix)


# Class name -> C++ name stem, for the classes that give one.
SYMBOL_STEMS = {}


def c_ident(name):
    return SYMBOL_STEMS.get(name, name.replace(".", "_"))


def bytes_rows(data, indent="    "):
    rows = []
    for start in range(0, len(data), 12):
        rows.append(indent + ", ".join("0x%02X" % b for b in data[start:start + 12]) + ",")
    return "\n".join(rows)


SCALARS = {"int": ("int32_t", "Int", "SetInt"), "bool": ("bool", "Bool", "SetBool"),
           "real": ("float", "Real", "SetReal"), "char": ("char", "Char", "SetChar"),
           "bitset": ("uint32_t", "Bits", "SetBits")}

RAW_VALUES = ("vec2", "vec3", "vec4", "mat2", "mat3", "mat4", "rect", "point", "color")
# Value types a typed native takes by value, as the base library's types.
VALUE_TYPES = {"vec2": "Vec2", "vec3": "Vec3", "vec4": "Vec4", "mat2": "ZslMat2", "mat3": "ZslMat3",
               "mat4": "Mat4"}
# Value types a typed native returns by value: a new value instance.
VALUE_RESULTS = {"rect": "CInstRect", "point": "CInstPoint", "color": "CInstColor"}


def typed_param(module, spec, index, where):
    """The native's parameter type, the lines that fetch the argument and
    the expression handed to the native."""
    if spec.name in SCALARS and spec.mode == MODE_VALUE:
        ctype, getter, _ = SCALARS[spec.name]
        return ctype, [], "xCall.%s(%d)" % (getter, index)
    if spec.name in SCALARS:
        # "ref T" and "^T": the variable itself (null for a null pointer).
        ctype = SCALARS[spec.name][0]
        return "%s*" % ctype, [], "xCall.ScalarRef<%s>(%d)" % (ctype, index)
    if spec.name == "string":
        if spec.mode == MODE_VALUE:
            return "const YStr&", [], "xCall.Str(%d)" % index
        return "YStr*", [], "xCall.StrRef(%d)" % index
    if spec.name in VALUE_TYPES and spec.mode == MODE_VALUE:
        ctype, var = VALUE_TYPES[spec.name], "pv%d" % index
        return "const %s&" % ctype, ["const %s* %s = xCall.ScalarRef<const %s>(%d);" % (ctype, var, ctype, index),
                                     "if (%s == nullptr) {" % var, "    return xCall.NullArgument();", "}"], "*" + var
    if spec.name == "procref" and spec.mode == MODE_VALUE:
        # The procedure reference inside the argument's holder.
        return "const CProcRef*", [], "xCall.ScalarRef<const CProcRef>(%d)" % index
    if spec.name in RAW_VALUES and spec.mode == MODE_VALUE:
        # The value's bytes, read only, in its native layout.
        var = "pv%d" % index
        return "const void*", ["const void* %s = xCall.ScalarRef<const void>(%d);" % (var, index),
                               "if (%s == nullptr) {" % var, "    return xCall.NullArgument();", "}"], var
    if spec.name == "array" and spec.mode == MODE_VALUE:
        # The array instance itself (null for a null argument).
        return "CClassInstance*", [], "xCall.Instance(%d)" % index
    if spec.name in RAW_VALUES and spec.mode == MODE_REF:
        # The variable's own bytes, in the value's native layout.
        return "void*", [], "xCall.ScalarRef<void>(%d)" % index
    cls = module.param_class(spec.name)
    if cls is None and spec.name in module.externs and spec.signature is None:
        # A class of another module whose native type is not given.
        return "CClassInstance*", [], "xCall.Instance(%d)" % index
    if cls is None or spec.signature is not None:
        raise DescError("%s: typed natives take no %s parameter" % (where, spec.name))
    var = "px%d" % index
    # The declared class: an argument of another class reaches no native.
    gwid = "ZslGwid_%s" % c_ident(spec.name)
    if spec.mode == MODE_POINTER:
        return "%s*" % cls.native, ["%s* %s = xCall.Pointer<%s>(%d, %s);" % (cls.native, var, cls.native, index, gwid),
                                    "if (xCall.Failed()) {", "    return true;", "}"], var
    lines = ["%s* %s = xCall.Object<%s>(%d, %s);" % (cls.native, var, cls.native, index, gwid),
             "if (%s == nullptr) {" % var, "    return xCall.NullArgument();", "}"]
    ctype = "const %s&" % cls.native if spec.mode == MODE_VALUE else "%s&" % cls.native
    return ctype, lines, "*" + var


def typed_result(module, spec, where, static=True):
    """The native's result type and the format that stores a call's result."""
    if spec.name == "void":
        return "void", "%s;"
    if spec.name in SCALARS and spec.mode == MODE_VALUE:
        ctype, _, setter = SCALARS[spec.name]
        return ctype, "xCall.%s(%%s);" % setter
    if spec.name in FIELD_HOLDERS and spec.name != "string" and spec.mode == MODE_REF:
        # A value instance borrowing the value inside the native object, so
        # the value's own methods and assignments reach it.
        holder = FIELD_HOLDERS[spec.name]
        return "%s::ValueType*" % holder, "xCall.SetValueRef<%s>(%%s);" % holder
    if (spec.name in SCALARS or spec.name in RAW_VALUES) and spec.mode != MODE_VALUE:
        # The variable itself, inside the native object.
        ctype = SCALARS[spec.name][0] if spec.name in SCALARS else "void"
        return "%s*" % ctype, "xCall.SetScalarRef(%%s, %d);" % BUILTIN_TYPES[spec.name]
    if spec.name in VALUE_TYPES and spec.mode == MODE_VALUE:
        holder = "CInst" + spec.name.capitalize()
        return VALUE_TYPES[spec.name], "xCall.SetBuiltin<%s>(%%s);" % holder
    if spec.name in VALUE_RESULTS and spec.mode == MODE_VALUE:
        holder = VALUE_RESULTS[spec.name]
        return "%s::ValueType" % holder, "xCall.SetBuiltin<%s>(%%s);" % holder
    if spec.name == "string" and spec.mode != MODE_POINTER:
        if spec.mode == MODE_VALUE:
            return "YStr", "xCall.SetString(%s);"
        return "YStr*", "xCall.SetStringRef(%s);"
    if (spec.name in module.externs and spec.name not in module.extern_natives and spec.mode != MODE_VALUE
            and spec.signature is None):
        # An instance the native made: the calling frame deletes it.
        return "CClassInstance*", "xCall.SetMadeResult(%s);"
    cls = module.param_class(spec.name)
    if cls is None or spec.signature is not None:
        raise DescError("%s: typed natives return no %s" % (where, spec.name))
    if spec.mode == MODE_VALUE:
        return cls.native, "xCall.SetValue<%s>(%%s, ZslGwid_%s);" % (cls.native, c_ident(cls.name))
    self_arg = "" if static else ", p_pxSelf"
    return "%s*" % cls.native, "xCall.SetRef<%s>(%%s, ZslGwid_%s%s);" % (cls.native, c_ident(cls.name), self_arg)


def typed_signature(module, cls, method):
    where = method.where
    params = []
    if method.name == "constructor":
        params.append("CClassInstance* p_pxSelf")
        ret = "%s*" % cls.native
    else:
        ret = typed_result(module, method.ret, where)[0]
        if not method.static:
            params.append("%s* p_pxSelf" % cls.native)
    if method.ctx:
        params.append("CBindCall& p_rxCall")
    for index, (spec, name) in enumerate(method.params):
        params.append("%s %s" % (typed_param(module, spec, index, where)[0], name))
    return "%s %s(%s)" % (ret, method.native, ", ".join(params))


def typed_case(module, cls, method):
    """The body of one dispatcher case with typed natives."""
    where = method.where
    if method.name == "destructor" and not method.params:
        release = ["return ZslReleaseNative<%s>(p_pxSelf);" % cls.native]
        if not cls.clears:
            return release
        return ["if (%s* pxSelf = ZslSelf<%s>(p_pxSelf)) {" % (cls.native, cls.native),
                "    %s(pxSelf);" % method.native, "}"] + release
    has_result = method.name != "constructor" and method.ret.name != "void"
    out = ["CBindCall xCall(p_pxContext, %d, %s);" % (len(method.params), "true" if has_result else "false"),
           "if (!xCall.Ready()) {", "    return false;", "}"]
    args = []
    if method.name != "constructor" and not method.static:
        if cls.guarded:
            out += ["if (p_pxSelf != nullptr && p_pxSelf->RaiseIfInvalid(p_pxContext)) {", "    return true;", "}"]
        out += ["%s* pxSelf = ZslSelf<%s>(p_pxSelf);" % (cls.native, cls.native),
                "if (pxSelf == nullptr) {", "    return xCall.SkipNull();", "}"]
        args.append("pxSelf")
    elif method.name == "constructor":
        args.append("p_pxSelf")
    if method.ctx:
        args.append("xCall")
    for index, (spec, _) in enumerate(method.params):
        _, lines, expr = typed_param(module, spec, index, where)
        out += lines
        args.append(expr)
    call = "%s(%s)" % (method.native, ", ".join(args))
    if method.name == "constructor":
        return out + ["return ZslAdoptNative<%s>(p_pxSelf, %s);" % (cls.native, call)]
    return out + [typed_result(module, method.ret, where, method.static)[1] % call, "return true;"]


# Borrowed value holders of member fields, by type.
FIELD_HOLDERS = {"vec2": "CInstVec2", "vec3": "CInstVec3", "vec4": "CInstVec4", "string": "CInstString",
                 "rect": "CInstRect", "point": "CInstPoint", "color": "CInstColor"}


def field_holder(module, cls, spec, field, where):
    """The expression that makes the holder of one member field."""
    ref = "p_pxSelf->%s" % field
    if spec.signature is not None or spec.name == "procref":
        if spec.mode != MODE_VALUE:
            raise DescError("%s: %s: a procref field is held by value" % (where, cls.name))
        return "ZslNewProcRefHolder(p_pxProcess, &%s)" % ref
    if spec.name in BUILTIN_TYPES:
        if spec.mode != MODE_VALUE:
            raise DescError("%s: %s: no holder for a %s pointer or reference field" % (where, cls.name, spec.name))
        if spec.name in SCALARS:
            return "CInstNativPtr::NewBorrowed(p_pxProcess, &%s, %d)" % (ref, BUILTIN_TYPES[spec.name])
        if spec.name in FIELD_HOLDERS:
            return "new %s(p_pxProcess, &%s)" % (FIELD_HOLDERS[spec.name], ref)
        raise DescError("%s: %s: no holder for a %s field" % (where, cls.name, spec.name))
    if module.param_class(spec.name) is None and spec.name not in module.externs:
        raise DescError("%s: unknown type %s" % (where, spec.name))
    # A pointer field is read once: the holder keeps that object.
    target = ref if spec.mode == MODE_POINTER else "&" + ref
    return "ZslNewBorrowingWrapper(p_pxProcess, ZslTypeOfGlobalId(p_pxProcess, ZslGwid_%s), %s)" % (
        c_ident(spec.name), target)


def field_holders(module, cls):
    """The generated ZslMemberHolder_<Class> of a class with fields."""
    ident = c_ident(cls.name)
    out = ["CClassInstance* ZslMemberHolder_%s(CZSLProcess* p_pxProcess, %s* p_pxSelf, int32_t p_iIndex)"
           % (ident, cls.native), "{", "    if (p_pxSelf == nullptr) {", "        return nullptr;", "    }",
           "    switch (p_iIndex) {"]
    for position, (spec, name, static) in enumerate(cls.members):
        if static:
            continue
        out += ["    case %d:" % (cls.inherited_members + position),
                "        return %s;" % field_holder(module, cls, spec, cls.field_names[name], cls.line)]
    fallback = "nullptr"
    if cls.base and cls.inherited_members > 0:
        fallback = "ZslMemberHolder_%s(p_pxProcess, p_pxSelf, p_iIndex)" % c_ident(cls.base)
    out += ["    default:", "        return %s;" % fallback, "    }", "}", ""]
    return out


def extern_holder_decls(module):
    """Declarations of the member holders of extern bases of field classes."""
    out = []
    for name in sorted({cls.base for cls in module.classes if cls.fields and cls.base in module.externs}):
        if module.externs[name][1] == 0:
            continue
        if name not in module.extern_natives:
            raise DescError("extern %s: a base of field classes needs its native type" % name)
        out.append("CClassInstance* ZslMemberHolder_%s(CZSLProcess* p_pxProcess, %s* p_pxSelf, int32_t p_iIndex);"
                   % (c_ident(name), module.extern_natives[name]))
    return out


def pointee_classes(module):
    """The classes of this module that pointer members of holder classes
    point to, in class order."""
    names = {member[0].name for cls in module.classes if cls.holders and not cls.pending
             for member in cls.members if not member[2] and member[0].mode == MODE_POINTER}
    return [cls for cls in module.classes if cls.name in names and not cls.noinstances]


def write_header(module, encoder):
    out = ["#pragma once",
           "// Generated by zslbindgen.py from %s.desc: edit the description, not this file." % module.name,
           '#include "zsl/zslRegRecordModule.h"']
    if module.typed:
        out += ['#include "zsl/zslBindCall.h"'] + ['#include "%s"' % include for include in module.includes]
    pointees = pointee_classes(module)
    out += ["", "#include <cstdint>", "", "class CClassInstance;", "class CVMContext;", "class CZSLProcess;"]
    out += ["class CZslPtrSlot;"] if pointees else []
    if any(cls.tree and not cls.pending for cls in module.classes):
        out += ["class CIntrospectionNode;", "class CZslTreeKept;"]
    out.append("")
    for cls in module.classes:
        ident = c_ident(cls.name)
        out.append("// %s" % cls.name)
        out.append("extern int32_t ZslGwid_%s;" % ident)
        out.append("bool ZslDispatch_%s(int32_t p_iMethod, CClassInstance* p_pxSelf, CVMContext* p_pxContext);"
                   % ident)
        out.append("bool ZslDispatchStatic_%s(int32_t p_iMethod, CVMContext* p_pxContext);" % ident)
        if cls.valuetext and not cls.pending:
            out.append("YStr ZslValueText_%s(const %s& p_krValue);" % (ident, cls.native))
        if cls.basepart and not cls.pending:
            out.append("CClassInstance* ZslNativeBasePart_%s(CZSLProcess* p_pxProcess, const %s& p_krObject);"
                       % (ident, cls.native))
        if cls.tree and not cls.pending:
            out.append("int32_t ZslTreeCount_%s(const %s& p_krObject);" % (ident, cls.native))
            out.append("YStr ZslTreeName_%s(const %s& p_krObject, int32_t p_iIndex);" % (ident, cls.native))
            out.append("CIntrospectionNode* ZslTreeChild_%s(const %s& p_krObject, int32_t p_iIndex, CZslTreeKept& "
                       "p_rxKept);" % (ident, cls.native))
        if cls.statics and not cls.pending:
            out.append("CClassInstance* ZslStaticMember_%s(CZSLProcess* p_pxProcess, int32_t p_iIndex);" % ident)
        if (cls.holders or cls.fields) and not cls.pending:
            out.append("CClassInstance* ZslMemberHolder_%s(CZSLProcess* p_pxProcess, %s* p_pxSelf, int32_t p_iIndex);"
                       % (ident, cls.native))
        if cls in pointees:
            out.append("CClassInstance* ZslPointerMember_%s(CZSLProcess* p_pxProcess, CZslPtrSlot* p_pxSlot);" % ident)
        for method in cls.overrides + cls.methods + cls.answers:
            if method.name is None or cls.pending or method.pending:
                continue
            if not module.typed:
                out.append("bool %s(CClassInstance* p_pxSelf, CVMContext* p_pxContext);" % method.native)
            elif method.name != "destructor" or method.params:
                out.append(typed_signature(module, cls, method) + ";")
            elif cls.clears:
                out.append("void %s(%s* p_pxSelf);" % (method.native, cls.native))
        out.append("")
    out.append("extern const CRegModule kxZslModule_%s;" % module.name)
    out.append("bool ZslRegister_%s(CZSLProcess* p_pxProcess);" % module.name)
    return "\n".join(out) + "\n"


def case_body(module, cls, method):
    if cls.pending:
        return ["return false;"]
    if method.pending:
        return ['return ZslPendingMethod("%s.%s");' % (cls.name, method.name)]
    if module.typed:
        return typed_case(module, cls, method)
    return ["return %s(p_pxSelf, p_pxContext);" % method.native]


def dispatcher(module, cls, static):
    """The instance dispatcher, or the static one: it reaches only static
    slots, so no instance method ever runs without its object."""
    ident = c_ident(cls.name)
    if static:
        out = ["bool ZslDispatchStatic_%s(int32_t p_iMethod, [[maybe_unused]] CVMContext* p_pxContext)" % ident, "{",
               "    [[maybe_unused]] CClassInstance* const p_pxSelf = nullptr;"]
    else:
        out = ["bool ZslDispatch_%s(int32_t p_iMethod, [[maybe_unused]] CClassInstance* p_pxSelf," % ident,
               "                 [[maybe_unused]] CVMContext* p_pxContext)", "{"]
    out.append("    switch (p_iMethod) {")
    cases = [(m.slot, m) for m in cls.overrides + cls.answers]
    cases += [(cls.first_slot + i, m) for i, m in enumerate(cls.methods)]
    if cls.pending and cls.base and not static and all(slot != 0 for slot, _ in cases):
        # The base's constructor would make the base's object in this class's instance.
        cases.append((0, Method(None, None, [], False, False, 0)))
    for slot, method in sorted(cases, key=lambda case: case[0]):
        if not static and (module.statics_apart or cls.statics_apart) and method.static:
            # Static slots are the static dispatcher's alone.
            out.append("    case %d:\n        return false;" % slot)
            continue
        if method.name is None or (static and not method.static):
            # A withheld base slot must not reach the base's dispatcher.
            if slot < cls.first_slot or method.slot is not None:
                out.append("    case %d:\n        return false;" % slot)
            continue
        out.append("    case %d: {" % slot)
        out += ["        " + line if line else "" for line in case_body(module, cls, method)]
        out.append("    }")
    if cls.base:
        fallback = ("ZslDispatchStatic_%s(p_iMethod, p_pxContext)" if static else
                    "ZslDispatch_%s(p_iMethod, p_pxSelf, p_pxContext)") % c_ident(cls.base)
    else:
        fallback = "false"
    out += ["    default:", "        return %s;" % fallback, "    }", "}", ""]
    return out


def new_code(cls):
    if cls.noinstances:
        return """    CClassInstance* NewInstance() override { return nullptr; }
    CClassInstance* NewReference() override { return nullptr; }"""
    return """    CClassInstance* NewInstance() override {{ return Stamp(new CZslInst_{i}(GetProcess())); }}
    CClassInstance* NewReference() override {{ return Stamp(new CZslInst_{i}(GetProcess(), kiInstReference)); }}""".format(
        i=c_ident(cls.name))


def tree_code(cls):
    """The introspection children of a tree class: hand-written, over the
    native object; without one there are none."""
    return """
    int32_t NumChildren() const override
    {{
        const {n}* pkValue = GetNativeObject();
        return pkValue != nullptr ? ZslTreeCount_{i}(*pkValue) : 0;
    }}
    YStr GetChildName(int32_t p_iIndex) const override
    {{
        const {n}* pkValue = GetNativeObject();
        return pkValue != nullptr ? ZslTreeName_{i}(*pkValue, p_iIndex) : YStr();
    }}
    CIntrospectionNode* GetChild(int32_t p_iIndex) override
    {{
        const {n}* pkValue = GetNativeObject();
        return pkValue != nullptr ? ZslTreeChild_{i}(*pkValue, p_iIndex, m_xTreeKept) : nullptr;
    }}

private:
    CZslTreeKept m_xTreeKept;

public:""".format(i=c_ident(cls.name), n=cls.native)


def class_code(cls):
    ident = c_ident(cls.name)
    byref = ("\n    bool IsHandledByReference() const override { return true; }" if cls.byref else "")
    if cls.precompiled:
        byref += "\n    bool IsPrecompiled() const override { return true; }"
    if cls.pending:
        byref += "\n    bool IsBound() const override { return false; }"
    if cls.statics and not cls.pending:
        byref += """
    CClassInstance* NewStaticMember(int32_t p_iIndex) override
    {{
        return ZslStaticMember_{i}(GetProcess(), p_iIndex);
    }}""".format(i=ident)
    text = ""
    if cls.valuetext and not cls.pending:
        # Without a native object the text is empty.
        text = """
    bool HasValueText() const override {{ return true; }}
    YStr GetNativeValueText() const override
    {{
        const {n}* pkValue = GetNativeObject();
        return pkValue != nullptr ? ZslValueText_{i}(*pkValue) : YStr();
    }}""".format(i=ident, n=cls.native)
    if cls.basepart and not cls.pending:
        # Without a native object there is no base part.
        text += """
    bool HasNativeBasePart() const override {{ return GetNativeObject() != nullptr; }}

protected:
    CClassInstance* NewNativeBasePart() override
    {{
        const {n}* pkObject = GetNativeObject();
        return pkObject != nullptr ? ZslNativeBasePart_{i}(m_pxProcess, *pkObject) : nullptr;
    }}

public:""".format(i=ident, n=cls.native)
    if cls.tree and not cls.pending:
        text += tree_code(cls)
    if (cls.holders or cls.fields) and not cls.pending:
        count = len([member for member in cls.members if not member[2]])
        if cls.base:
            # A derived class's indices follow every inherited member, static ones too.
            count = cls.inherited_members + len(cls.members)
        text += """

protected:
    int32_t NumMemberHolders() const override {{ return {c}; }}
    CClassInstance* NewMemberHolder(int32_t p_iIndex) override
    {{
        return ZslMemberHolder_{i}(m_pxProcess, GetNativeObject(), p_iIndex);
    }}""".format(i=ident, c=count)
    return """class CZslInst_{i} : public CWrapperInst<{n}>
{{
public:
    using CWrapperInst::CWrapperInst;
    bool CallMethod(int32_t p_iIndex, CVMContext* p_pxContext) override
    {{
        // A reference acts on the object it stands for; one whose object
        // was deleted reports error 4 and touches nothing.
        if ((m_iFlags & kiInstReference) != 0 && IsDangling()) {{
            RaiseIfInvalid(p_pxContext);
            return true;
        }}
        CClassInstance* pxTarget = (m_iFlags & kiInstReference) != 0 ? GetReferenced() : nullptr;
        if (pxTarget != nullptr && pxTarget != this) {{
            return pxTarget->CallMethod(p_iIndex, p_pxContext);
        }}
        return ZslDispatch_{i}(p_iIndex, this, p_pxContext);
    }}
    CClassInstance* Clone() const override {{ return new CZslInst_{i}(*this); }}{t}
}};

class CZslDesc_{i} : public CWrapperClassDesc
{{
public:
    explicit CZslDesc_{i}(CZSLProcess* p_pxProcess) : CWrapperClassDesc(p_pxProcess, ZslGwid_{i}) {{}}
    bool CallStatic(int32_t p_iIndex, CVMContext* p_pxContext) override
    {{
        return ZslDispatchStatic_{i}(p_iIndex, p_pxContext);
    }}
{newops}{b}
}};

CClassDesc* NewDesc_{i}(CZSLProcess* p_pxProcess)
{{
    return new CZslDesc_{i}(p_pxProcess);
}}
""".format(i=ident, n=cls.native, b=byref, t=text, newops=new_code(cls))


def write_source(module, encoder, records):
    name = module.name
    out = ["// Generated by zslbindgen.py from %s.desc: edit the description, not this file." % name,
           '#include "%s.zslbind.h"' % name, "", '#include "zsl/zslProcess.h"',
           '#include "zsl/zslWrapper.h"']
    pointees = pointee_classes(module)
    fields = [cls for cls in module.classes if cls.fields and not cls.pending]
    out += ['#include "zsl/zslPtrMember.h"'] if pointees or fields else []
    if fields:
        out += ['#include "zsl/zslBindCall.h"', '#include "zsl/zslInstNativPtr.h"', '#include "zsl/zslInstValue.h"']
    out += ['#include "%s"' % include for include in module.includes]
    out.append("")
    for cls in module.classes:
        out.append("int32_t ZslGwid_%s = -1;" % c_ident(cls.name))
    for ext in sorted(module.externs, key=lambda e: module.externs[e][0]):
        out.append("extern int32_t ZslGwid_%s;" % c_ident(ext))
    out += extern_holder_decls(module)
    bases = {cls.base for cls in module.classes if cls.base in module.externs}
    for ext in sorted(bases):
        out.append("bool ZslDispatch_%s(int32_t p_iMethod, CClassInstance* p_pxSelf, CVMContext* p_pxContext);"
                   % c_ident(ext))
        out.append("bool ZslDispatchStatic_%s(int32_t p_iMethod, CVMContext* p_pxContext);" % c_ident(ext))
    out += ["", "namespace {", "", "const char* const kapkNames[] = {"]
    out += ['    "%s",' % text for text in encoder.names]
    out.append("};")
    if encoder.integers:
        out.append("const int32_t kaiIntegers[] = {%s};" % ", ".join(str(v) for v in encoder.integers))
    if module.externs:
        ordered = sorted(module.externs, key=lambda e: module.externs[e][0])
        out.append("int32_t* const kapiGlobalIds[] = {%s};" % ", ".join("&ZslGwid_%s" % c_ident(e) for e in ordered))
    blob = b"".join(record + bytes(-len(record) % 4) for record in records)
    out += ["", "// Each record starts on a 4-byte boundary.", "alignas(4) const uint8_t kaiRecords[] = {",
            bytes_rows(blob), "};", ""]
    for cls in module.classes:
        out.append(class_code(cls))
    out.append("const CRegModuleClass kaxClasses[] = {")
    offset = 0
    for cls, record in zip(module.classes, records):
        prefix = '"%s"' % cls.prefix if cls.prefix else "nullptr"
        out.append("    {%d, %d, NewDesc_%s, %s}," % (offset, len(record), c_ident(cls.name), prefix))
        offset += len(record) + (-len(record) % 4)
    out += ["};", "", "}  // namespace", ""]
    tables = "{kapkNames, %d, %s, %d, %s, %d}" % (
        len(encoder.names), "kaiIntegers" if encoder.integers else "nullptr", len(encoder.integers),
        "kapiGlobalIds" if module.externs else "nullptr", len(module.externs))
    layouts = ""
    if module.manifest:
        # Registration compares these with the registered bases.
        out += ["namespace {", "", "const CRegLayout kaxLayouts[] = {"]
        out += ["    {%d, %d}," % (cls.first_slot, cls.inherited_members) for cls in module.classes]
        out += ["};", "", "}  // namespace", ""]
        layouts = ", kaxLayouts"
    out += ["const CRegModule kxZslModule_%s = {\"%s\", %s, kaiRecords, sizeof kaiRecords, kaxClasses, %d%s};"
            % (name, name, tables, len(module.classes), layouts), "",
            "bool ZslRegister_%s(CZSLProcess* p_pxProcess)" % name, "{",
            "    return RegisterRegModule(p_pxProcess->GetTypeMgr(), kxZslModule_%s);" % name, "}", ""]
    for cls in pointees:
        out += ["CClassInstance* ZslPointerMember_{i}(CZSLProcess* p_pxProcess, CZslPtrSlot* p_pxSlot)".format(
                    i=c_ident(cls.name)), "{",
                "    return ZslNewPtrMemberHolder<CZslInst_{i}>(p_pxProcess, ZslGwid_{i}, p_pxSlot);".format(
                    i=c_ident(cls.name)), "}", ""]
    for cls in fields:
        out += field_holders(module, cls)
    for cls in module.classes:
        out += dispatcher(module, cls, False)
        out += dispatcher(module, cls, True)
    return "\n".join(out)


def type_text(spec):
    text = {MODE_POINTER: "^", MODE_REF: "ref "}.get(spec.mode, "") + spec.name
    if spec.signature is not None:
        text += "<%s>" % "@".join(type_text(entry) for entry in spec.signature)
    return text


def manifest_method(kind, slot, method):
    if method.name is None:
        return "  %s %d -" % (kind, slot)
    words = [w for w, on in (("static", method.static), ("ctx", method.ctx), ("pending", method.pending)) if on]
    params = ", ".join("%s %s" % (type_text(spec), name) for spec, name in method.params)
    return "  %s %d %s%s %s(%s)" % (kind, slot, "".join(w + " " for w in words), type_text(method.ret), method.name,
                                   params)


def write_manifest(module):
    """Every class's layout as archives see it: a change of an index shows
    as a change of this text."""
    out = ["# Generated by zslbindgen.py from %s.desc: the checked-in copy is reviewed." % module.name]
    for cls in module.classes:
        flags = [f for f in ("byref", "noinstances", "fields", "holders", "statics", "pending") if getattr(cls, f)]
        out.append("class %s offset %d base %s slots %d..%d members %d..%d%s" % (
            cls.name, cls.offset, cls.base or "-", cls.first_slot, cls.slot_count,
            cls.inherited_members, cls.inherited_members + len(cls.members),
            "".join(" " + f for f in flags) + (" prefix " + cls.prefix if cls.prefix else "")))
        for name, value in cls.consts:
            out.append("  const %s %d" % (name, value))
        for position, (spec, name, static) in enumerate(cls.members):
            out.append("  member %d %s%s %s" % (cls.inherited_members + position, "static " if static else "",
                                               type_text(spec), name))
        for method in cls.overrides:
            out.append(manifest_method("override", method.slot, method))
        for method in cls.answers:
            out.append(manifest_method("answer", method.slot, method))
        for position, method in enumerate(cls.methods):
            out.append(manifest_method("slot", cls.first_slot + position, method))
    return "\n".join(out) + "\n"


def check_manifest(module, text, manifest_dir):
    path = os.path.join(manifest_dir, module.name + ".manifest")
    if not os.path.exists(path):
        raise DescError("%s: no checked-in manifest (copy the generated one after review)" % path)
    with open(path, encoding="utf-8") as handle:
        kept = handle.read()
    if kept != text:
        import difflib
        diff = "".join(difflib.unified_diff(kept.splitlines(True), text.splitlines(True), path, "generated"))
        raise DescError("%s differs from the generated layout; review, then update it:\n%s" % (path, diff))


def generate(desc_path, out_dir, manifest_dir=None):
    module = parse_desc(desc_path)
    resolve_layout(module)
    encoder = Encoder(module)
    records = [encoder.record(cls) for cls in module.classes]
    os.makedirs(out_dir, exist_ok=True)
    outputs = [(".zslbind.h", write_header(module, encoder)), (".zslbind.cpp", write_source(module, encoder, records))]
    if module.manifest:
        outputs.append((".manifest", write_manifest(module)))
        if manifest_dir is not None:
            check_manifest(module, outputs[-1][1], manifest_dir)
    for suffix, text in outputs:
        path = os.path.join(out_dir, module.name + suffix)
        # Unchanged output keeps its time stamp, so nothing rebuilds.
        if not os.path.exists(path) or open(path, encoding="utf-8").read() != text:
            with open(path, "w", encoding="utf-8") as handle:
                handle.write(text)


def main():
    parser = argparse.ArgumentParser(description="Generate script bindings from class descriptions.")
    parser.add_argument("--out-dir", required=True)
    parser.add_argument("--manifest-dir", help="checked-in manifests the generated ones must equal")
    parser.add_argument("desc", nargs="+")
    args = parser.parse_args()
    try:
        for desc in args.desc:
            generate(desc, args.out_dir, args.manifest_dir)
    except (DescError, ValueError, IndexError, OSError) as error:
        print("zslbindgen: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
