// flash.geom: Point, Rectangle, Matrix and ColorTransform are plain script
// objects whose numbers live in ordinary properties (scripts read and write
// them directly); the methods compute from whatever the properties hold.
// Transform keeps the clip it was made for.
#include "Avm1Extras.h"
#include "Avm1Vm.h"

#include <cmath>

namespace fnk::swf {

namespace {

// A missing argument reads as a default-constructed value, so callers can index past the end of
// the argument list without checking its size.
Avm1Value Arg(Avm1Args args, size_t i) { return i < args.size() ? args[i] : Avm1Value(); }

// Reads the property through the VM and converts it to a number. A null object gives NaN, so an
// absent argument object makes the arithmetic that uses it NaN.
double Num(Avm1Vm& vm, Avm1Object* o, const char* name) { return o ? vm.ToNumber(vm.Get(o, name)) : std::nan(""); }

/// Sets the named properties from the arguments, each to its default when the argument is missing.
void Fill(Avm1Vm& vm, Avm1Object* self, Avm1Args args, std::initializer_list<std::pair<const char*, double>> fields)
{
    // Arguments match fields by position. With arguments (3) and fields x and y, x becomes 3 and y
    // gets its default of 0. An argument that is present is stored as passed, without converting
    // it to a number.
    size_t i = 0;
    for (auto [name, def] : fields) {
        vm.Set(self, name, i < args.size() ? args[i] : Avm1Value(def));
        ++i;
    }
}

// Makes a constructor with a fresh prototype and links prototype.constructor back to it as a
// hidden, undeletable property. It then publishes the constructor on the owner as a hidden
// property and returns it, so that methods can capture it and build new instances.
Avm1Object* Class(Avm1Vm& vm, Avm1Object* owner, const char* name, Avm1Native ctor)
{
    Avm1Object* proto = vm.NewObject();
    Avm1Object* c = vm.NewFunction(std::move(ctor), proto);
    proto->SetOwn("constructor", Avm1Value(c), kDontEnum | kDontDelete);
    owner->SetOwn(name, Avm1Value(c), kDontEnum);
    return c;
}

// Builds the object through the VM's Construct, so the script-visible constructor runs and fills
// the fields. The values become numeric arguments in order. The result is null if construction
// does not yield an object.
Avm1Object* Make(Avm1Vm& vm, Avm1Object* ctor, std::initializer_list<double> values)
{
    std::vector<Avm1Value> args(values.begin(), values.end());
    Avm1Value v = vm.Construct(Avm1Value(ctor), args);
    return v.IsObject() ? v.o : nullptr;
}

// Gives one "name=value" piece for the toString methods, using the VM's string conversion; for
// example, x holding 3 prints as x=3.
std::string Field(const char* name, const Avm1Value& v, Avm1Vm& vm) { return std::string(name) + "=" + vm.ToString(v); }

} // namespace

// The constructor is looked up through flash.geom.Rectangle on the globals each time this is
// called. The result is null when that lookup does not give an object.
Avm1Object* Avm1NewRectangle(Avm1Vm& vm, double x, double y, double w, double h)
{
    Avm1Value geom = vm.Get(vm.Get(vm.Global(), "flash").o, "geom");
    Avm1Value ctor = geom.IsObject() ? vm.Get(geom.o, "Rectangle") : Avm1Value();
    if (!ctor.IsObject())
        return nullptr;
    return Make(vm, ctor.o, {x, y, w, h});
}

// A non-object value gives a default-constructed Matrix. The allFinite pointer is optional and may
// be null.
Matrix Avm1MatrixOf(Avm1Vm& vm, const Avm1Value& v, bool* allFinite)
{
    Matrix m;
    if (allFinite)
        *allFinite = true;
    if (!v.IsObject())
        return m;
    Avm1Object* o = v.o;
    m = {Num(vm, o, "a"), Num(vm, o, "b"), Num(vm, o, "c"), Num(vm, o, "d"), Num(vm, o, "tx"), Num(vm, o, "ty")};
    // Each non-finite field becomes 0, and allFinite turns false if any was replaced. For example,
    // an object whose only finite field is a=2 yields a=2 with the other five fields 0.
    for (double* f : {&m.a, &m.b, &m.c, &m.d, &m.tx, &m.ty})
        if (!std::isfinite(*f)) {
            *f = 0;
            if (allFinite)
                *allFinite = false;
        }
    return m;
}

// A non-object value gives a default-constructed ColorTransform.
ColorTransform Avm1ColorTransformOf(Avm1Vm& vm, const Avm1Value& v)
{
    ColorTransform cx;
    if (!v.IsObject())
        return cx;
    Avm1Object* o = v.o;
    cx.rMul = Num(vm, o, "redMultiplier");
    cx.gMul = Num(vm, o, "greenMultiplier");
    cx.bMul = Num(vm, o, "blueMultiplier");
    cx.aMul = Num(vm, o, "alphaMultiplier");
    cx.rAdd = Num(vm, o, "redOffset");
    cx.gAdd = Num(vm, o, "greenOffset");
    cx.bAdd = Num(vm, o, "blueOffset");
    cx.aAdd = Num(vm, o, "alphaOffset");
    // Non-finite multipliers fall back to 1 and non-finite offsets to 0, so channels left unset
    // stay unchanged. For example, {redMultiplier: 0.5} scales only red.
    for (double* f : {&cx.rMul, &cx.gMul, &cx.bMul, &cx.aMul})
        if (!std::isfinite(*f))
            *f = 1;
    for (double* f : {&cx.rAdd, &cx.gAdd, &cx.bAdd, &cx.aAdd})
        if (!std::isfinite(*f))
            *f = 0;
    return cx;
}

// Each class is published on the given package object. The Point constructor is captured by
// Point's and Matrix's methods, and the Rectangle constructor by Rectangle.clone.
void Avm1InstallGeometry(Avm1Vm& vm, Avm1Object* geom)
{
    // Point(x, y)
    Avm1Object* point = Class(vm, geom, "Point", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        // Fields are filled only when there is an object to fill. Without one, the call sets
        // nothing and returns an empty value.
        if (self)
            Fill(vm, self, args, {{"x", 0}, {"y", 0}});
        return {};
    });
    // The prototype is read back from the constructor so that methods can be attached to it.
    Avm1Object* pp = vm.Get(point, "prototype").o;
    // Several lambdas below keep the raw Point constructor pointer, so it is handed to KeepAlive.
    vm.KeepAlive(point);
    vm.Method(pp, "toString", [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        // Prints the stored values through string conversion, not as numbers, so a field a script
        // set to a string appears as that string.
        return Avm1Value("(" + Field("x", vm.Get(self, "x"), vm) + ", " + Field("y", vm.Get(self, "y"), vm) + ")");
    });
    // The copy reads both fields as numbers, so a clone holds numbers even when the source held
    // strings.
    vm.Method(pp, "clone", [point](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        return Avm1Value(Make(vm, point, {Num(vm, self, "x"), Num(vm, self, "y")}));
    });
    vm.Method(pp, "add", [point](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        // A non-object argument becomes null. Num then gives NaN, so both coordinates of the new
        // Point are NaN.
        Avm1Object* o = Arg(args, 0).IsObject() ? args[0].o : nullptr;
        return Avm1Value(Make(vm, point, {Num(vm, self, "x") + Num(vm, o, "x"), Num(vm, self, "y") + Num(vm, o, "y")}));
    });
    vm.Method(pp, "subtract", [point](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        Avm1Object* o = Arg(args, 0).IsObject() ? args[0].o : nullptr;
        return Avm1Value(Make(vm, point, {Num(vm, self, "x") - Num(vm, o, "x"), Num(vm, self, "y") - Num(vm, o, "y")}));
    });
    vm.Method(pp, "equals", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        Avm1Object* o = Arg(args, 0).IsObject() ? args[0].o : nullptr;
        // Compares numerically and gives false for a non-object argument. A NaN field never
        // compares equal, so a point with NaN x equals nothing, not even itself.
        return Avm1Value(o && Num(vm, self, "x") == Num(vm, o, "x") && Num(vm, self, "y") == Num(vm, o, "y"));
    });
    vm.Method(pp, "offset", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        // Changes the point in place and returns nothing; a missing offset goes through ToNumber
        // of the default value.
        vm.Set(self, "x", Avm1Value(Num(vm, self, "x") + vm.ToNumber(Arg(args, 0))));
        vm.Set(self, "y", Avm1Value(Num(vm, self, "y") + vm.ToNumber(Arg(args, 1))));
        return {};
    });
    {
        // The length is recomputed by a getter on every read, and no setter is attached. For
        // example, x=3 and y=4 read as 5.
        Avm1Property& len = pp->SetOwn("length", Avm1Value(), kDontEnum | kDontDelete);
        len.getter = vm.NewFunction([](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
            return Avm1Value(std::hypot(Num(vm, self, "x"), Num(vm, self, "y")));
        });
    }
    // The distance method is put on the constructor rather than the prototype, so it ignores this
    // and measures between its two arguments.
    vm.Method(point, "distance", [](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        Avm1Object* a = Arg(args, 0).IsObject() ? args[0].o : nullptr;
        Avm1Object* b = Arg(args, 1).IsObject() ? args[1].o : nullptr;
        return Avm1Value(std::hypot(Num(vm, a, "x") - Num(vm, b, "x"), Num(vm, a, "y") - Num(vm, b, "y")));
    });

    // Rectangle(x, y, width, height)
    Avm1Object* rect = Class(vm, geom, "Rectangle", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        // The four fields default to 0 when their arguments are missing.
        if (self)
            Fill(vm, self, args, {{"x", 0}, {"y", 0}, {"width", 0}, {"height", 0}});
        return {};
    });
    Avm1Object* rp = vm.Get(rect, "prototype").o;
    vm.KeepAlive(rect);
    vm.Method(rp, "toString", [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        return Avm1Value("(" + Field("x", vm.Get(self, "x"), vm) + ", " + Field("y", vm.Get(self, "y"), vm) + ", " +
                         Field("w", vm.Get(self, "width"), vm) + ", " + Field("h", vm.Get(self, "height"), vm) + ")");
    });
    // The new Rectangle is built from the numeric values of all four fields.
    vm.Method(rp, "clone", [rect](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        return Avm1Value(Make(vm, rect, {Num(vm, self, "x"), Num(vm, self, "y"), Num(vm, self, "width"),
                                         Num(vm, self, "height")}));
    });
    vm.Method(rp, "isEmpty", [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        // Written as negated comparisons so that a NaN width or height counts as empty. For
        // width=NaN, !(NaN > 0) is true.
        return Avm1Value(!(Num(vm, self, "width") > 0) || !(Num(vm, self, "height") > 0));
    });
    vm.Method(rp, "setEmpty", [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        for (const char* f : {"x", "y", "width", "height"})
            vm.Set(self, f, Avm1Value(0));
        return {};
    });
    vm.Method(rp, "contains", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        // The test is half-open: the left and top edges are inside, the right and bottom edges
        // outside. For rectangle (0,0,10,10), contains(0,0) is true and contains(10,5) is false.
        const double px = vm.ToNumber(Arg(args, 0)), py = vm.ToNumber(Arg(args, 1));
        const double x = Num(vm, self, "x"), y = Num(vm, self, "y");
        return Avm1Value(px >= x && py >= y && px < x + Num(vm, self, "width") && py < y + Num(vm, self, "height"));
    });
    vm.Method(rp, "offset", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        vm.Set(self, "x", Avm1Value(Num(vm, self, "x") + vm.ToNumber(Arg(args, 0))));
        vm.Set(self, "y", Avm1Value(Num(vm, self, "y") + vm.ToNumber(Arg(args, 1))));
        return {};
    });
    // Grows every side outward. For example, (0,0,10,10).inflate(2,1) becomes (-2,-1,14,12): x and
    // y move back by dx and dy, and width and height grow by twice those amounts.
    vm.Method(rp, "inflate", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        const double dx = vm.ToNumber(Arg(args, 0)), dy = vm.ToNumber(Arg(args, 1));
        vm.Set(self, "x", Avm1Value(Num(vm, self, "x") - dx));
        vm.Set(self, "y", Avm1Value(Num(vm, self, "y") - dy));
        vm.Set(self, "width", Avm1Value(Num(vm, self, "width") + 2 * dx));
        vm.Set(self, "height", Avm1Value(Num(vm, self, "height") + 2 * dy));
        return {};
    });
    // Each edge is a getter, with no setter, that is computed from the stored fields on every
    // read. The loop index is copied into the lambda so each getter knows its side; right is
    // x+width and bottom is y+height.
    for (auto [name, which] : {std::pair{"left", 0}, {"top", 1}, {"right", 2}, {"bottom", 3}}) {
        Avm1Property& p = rp->SetOwn(name, Avm1Value(), kDontEnum | kDontDelete);
        const int side = which;
        p.getter = vm.NewFunction([side](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
            switch (side) {
            case 0: return Avm1Value(Num(vm, self, "x"));
            case 1: return Avm1Value(Num(vm, self, "y"));
            case 2: return Avm1Value(Num(vm, self, "x") + Num(vm, self, "width"));
            default: return Avm1Value(Num(vm, self, "y") + Num(vm, self, "height"));
            }
        });
    }

    // Matrix(a, b, c, d, tx, ty)
    Avm1Object* matrix = Class(vm, geom, "Matrix", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (self)
            Fill(vm, self, args, {{"a", 1}, {"b", 0}, {"c", 0}, {"d", 1}, {"tx", 0}, {"ty", 0}});
        return {};
    });
    Avm1Object* mp = vm.Get(matrix, "prototype").o;
    vm.KeepAlive(matrix);
    // Writes all six fields back as numbers. All the methods below that change the matrix end by
    // calling this.
    auto store = [](Avm1Vm& vm, Avm1Object* self, const Matrix& m) {
        vm.Set(self, "a", Avm1Value(m.a));
        vm.Set(self, "b", Avm1Value(m.b));
        vm.Set(self, "c", Avm1Value(m.c));
        vm.Set(self, "d", Avm1Value(m.d));
        vm.Set(self, "tx", Avm1Value(m.tx));
        vm.Set(self, "ty", Avm1Value(m.ty));
    };
    vm.Method(mp, "toString", [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        std::string out = "(";
        const char* names[] = {"a", "b", "c", "d", "tx", "ty"};
        // Fields print in the fixed order a, b, c, d, tx, ty, separated by commas.
        for (size_t i = 0; i < 6; ++i)
            out += (i ? ", " : "") + Field(names[i], vm.Get(self, names[i]), vm);
        return Avm1Value(out + ")");
    });
    vm.Method(mp, "clone", [matrix](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        // Reads through Avm1MatrixOf, so non-finite fields are copied as 0.
        const Matrix m = Avm1MatrixOf(vm, Avm1Value(self));
        return Avm1Value(Make(vm, matrix, {m.a, m.b, m.c, m.d, m.tx, m.ty}));
    });
    vm.Method(mp, "identity", [store](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        // Overwrites all six fields with a default-constructed Matrix.
        store(vm, self, Matrix{});
        return {};
    });
    vm.Method(mp, "translate", [store](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        Matrix m = Avm1MatrixOf(vm, Avm1Value(self));
        // Only tx and ty change; a, b, c and d are left as they were.
        m.tx += vm.ToNumber(Arg(args, 0));
        m.ty += vm.ToNumber(Arg(args, 1));
        store(vm, self, m);
        return {};
    });
    vm.Method(mp, "scale", [store](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        const double sx = vm.ToNumber(Arg(args, 0)), sy = vm.ToNumber(Arg(args, 1));
        // Composes the current matrix with a pure scale {sx,0,0,sy} through Then and stores the
        // result.
        store(vm, self, Avm1MatrixOf(vm, Avm1Value(self)).Then({sx, 0, 0, sy, 0, 0}));
        return {};
    });
    vm.Method(mp, "rotate", [store](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        const double r = vm.ToNumber(Arg(args, 0));
        // The angle goes to std::cos and std::sin, so it is in radians. r = pi/2 gives the factor
        // {0, 1, -1, 0}.
        const double c = std::cos(r), s = std::sin(r);
        store(vm, self, Avm1MatrixOf(vm, Avm1Value(self)).Then({c, s, -s, c, 0, 0}));
        return {};
    });
    vm.Method(mp, "concat", [store](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        // A non-object argument reads as a default-constructed Matrix, since Avm1MatrixOf returns
        // one for non-objects.
        store(vm, self, Avm1MatrixOf(vm, Avm1Value(self)).Then(Avm1MatrixOf(vm, Arg(args, 0))));
        return {};
    });
    vm.Method(mp, "invert", [store](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        const Matrix m = Avm1MatrixOf(vm, Avm1Value(self));
        // A zero determinant resets the matrix to the default instead of dividing by zero.
        // Example: a=2, d=4, b=c=0, tx=6, ty=8 give det=8, then a=0.5, d=0.25, tx=-3 and ty=-2.
        const double det = m.a * m.d - m.b * m.c;
        if (det == 0) {
            store(vm, self, Matrix{});
            return {};
        }
        Matrix inv{m.d / det, -m.b / det, -m.c / det, m.a / det, 0, 0};
        inv.tx = -(inv.a * m.tx + inv.c * m.ty);
        inv.ty = -(inv.b * m.tx + inv.d * m.ty);
        store(vm, self, inv);
        return {};
    });
    vm.Method(mp, "createBox", [store](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        const double sx = vm.ToNumber(Arg(args, 0)), sy = vm.ToNumber(Arg(args, 1));
        // The rotation and translation are 0 only when their arguments are absent. An argument
        // that is passed, even undefined, goes through ToNumber.
        const double r = args.size() > 2 ? vm.ToNumber(args[2]) : 0;
        const double tx = args.size() > 3 ? vm.ToNumber(args[3]) : 0, ty = args.size() > 4 ? vm.ToNumber(args[4]) : 0;
        // Builds scale and rotation in one step. createBox(2,3) gives a=2, b=0, c=-0, d=3, with
        // translation 0.
        store(vm, self, {sx * std::cos(r), sy * std::sin(r), -sx * std::sin(r), sy * std::cos(r), tx, ty});
        return {};
    });
    vm.Method(mp, "createGradientBox", [store](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        // The gradient square (1638.4 pixels wide) fitted to the box.
        const double w = vm.ToNumber(Arg(args, 0)), h = vm.ToNumber(Arg(args, 1));
        const double r = args.size() > 2 ? vm.ToNumber(args[2]) : 0;
        const double tx = args.size() > 3 ? vm.ToNumber(args[3]) : 0, ty = args.size() > 4 ? vm.ToNumber(args[4]) : 0;
        // Example: w=163.84 and h=327.68 give sx=0.1 and sy=0.2. The translation is moved by half
        // the box, 81.92 and 163.84, so the gradient is centred in it.
        const double sx = w / 1638.4, sy = h / 1638.4;
        store(vm, self, {sx * std::cos(r), sy * std::sin(r), -sx * std::sin(r), sy * std::cos(r), tx + w / 2, ty + h / 2});
        return {};
    });
    vm.Method(mp, "transformPoint", [point](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        const Matrix m = Avm1MatrixOf(vm, Avm1Value(self));
        Avm1Object* p = Arg(args, 0).IsObject() ? args[0].o : nullptr;
        // A non-object argument gives NaN coordinates. The new point is x' = a*x + c*y + tx and y'
        // = b*x + d*y + ty.
        const double x = Num(vm, p, "x"), y = Num(vm, p, "y");
        return Avm1Value(Make(vm, point, {m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty}));
    });

    // ColorTransform(redMultiplier, ..., alphaOffset)
    Avm1Object* color = Class(vm, geom, "ColorTransform", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        // Multipliers default to 1 and offsets to 0 when their arguments are missing.
        if (self)
            Fill(vm, self, args,
                 {{"redMultiplier", 1}, {"greenMultiplier", 1}, {"blueMultiplier", 1}, {"alphaMultiplier", 1},
                  {"redOffset", 0}, {"greenOffset", 0}, {"blueOffset", 0}, {"alphaOffset", 0}});
        return {};
    });
    Avm1Object* cp = vm.Get(color, "prototype").o;
    vm.Method(cp, "toString", [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        std::string out = "(";
        const char* names[] = {"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier",
                               "redOffset",     "greenOffset",     "blueOffset",     "alphaOffset"};
        // All eight fields print in declaration order, multipliers first.
        for (size_t i = 0; i < 8; ++i)
            out += (i ? ", " : "") + Field(names[i], vm.Get(self, names[i]), vm);
        return Avm1Value(out + ")");
    });
    {
        Avm1Property& rgb = cp->SetOwn("rgb", Avm1Value(), kDontEnum | kDontDelete);
        rgb.getter = vm.NewFunction([](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
            // Each offset is truncated to an int and masked to 8 bits, then packed red-high. Red
            // 255, green 128 and blue 1 give 16744449. A negative offset such as -1 masks to 255.
            const int r = int(Num(vm, self, "redOffset")), g = int(Num(vm, self, "greenOffset")),
                      b = int(Num(vm, self, "blueOffset"));
            return Avm1Value(double(((r & 255) << 16) | ((g & 255) << 8) | (b & 255)));
        });
        rgb.setter = vm.NewFunction([](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
            // Sets the three colour multipliers to 0, so the colour comes from the offsets alone;
            // alpha is left untouched. For example, 65280 sets red 0, green 255 and blue 0.
            const uint32_t v = static_cast<uint32_t>(vm.ToInt32(Arg(args, 0)));
            for (const char* m : {"redMultiplier", "greenMultiplier", "blueMultiplier"})
                vm.Set(self, m, Avm1Value(0));
            vm.Set(self, "redOffset", Avm1Value(double((v >> 16) & 255)));
            vm.Set(self, "greenOffset", Avm1Value(double((v >> 8) & 255)));
            vm.Set(self, "blueOffset", Avm1Value(double(v & 255)));
            return {};
        });
    }

    // Transform(clip)
    Class(vm, geom, "Transform", [](Avm1Vm&, Avm1Object* self, Avm1Args args) -> Avm1Value {
        // Stores the first argument, whatever it is, under a hidden own property of the new
        // object.
        if (self)
            self->SetOwn("__clip", Arg(args, 0), kDontEnum);
        return {};
    });
}

} // namespace fnk::swf
