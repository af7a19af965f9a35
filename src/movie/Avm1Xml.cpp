// XMLNode and XML: a tree of script objects whose structure (parent,
// children, name, value, attributes) lives in native state, read and changed
// through the accessors and methods of XMLNode.prototype. Loading and sending
// touch no network: a headless player answers them as not loaded.
#include "Avm1Extras.h"
#include "Avm1Vm.h"
#include "Avm1XmlParser.h"

#include <algorithm>
#include <typeinfo>

namespace fnk::swf {

namespace {

Avm1Value Arg(Avm1Args args, size_t i) { return i < args.size() ? args[i] : Avm1Value(); }

// Native state of one node, held as the host of a script object. The tree links (parent, children)
// live only here, while the object's own properties stay ordinary script properties.
class XmlNode final : public Avm1Host {
public:
    // Uses the parser's node kinds. An element keeps its text in name and any other type keeps it
    // in value; the unused one stays null.
    uint8_t type = Avm1XmlParsedNode::Element;
    Avm1Value name = Avm1Value::Null();
    Avm1Value value = Avm1Value::Null();
    // Detach, appendChild and insertBefore keep this in step with the parent's children list. It
    // is null for a root or a detached node.
    Avm1Object* parent = nullptr;
    std::vector<Avm1Object*> children;
    Avm1Object* attributes = nullptr;  ///< made on first use
    // The same array object is reused on every childNodes read and its elements are overwritten
    // from children each time, so script edits to the array never change the tree.
    Avm1Object* childArray = nullptr;  ///< what childNodes answers, refreshed on each read
    // Only the XML constructor sets this. NodeToString then writes the xmlDecl and docTypeDecl
    // properties before the tree.
    bool document = false;             ///< an XML object (prints its declarations)

    // Reports every script object the node refers to, including name and value when they hold
    // objects. The visitor must accept null, because parent, attributes and childArray start out
    // null.
    void ForEachObject(const std::function<void(Avm1Object*)>& visit) override
    {
        visit(parent);
        for (Avm1Object* c : children)
            visit(c);
        visit(attributes);
        visit(childArray);
        if (name.IsObject())
            visit(name.o);
        if (value.IsObject())
            visit(value.o);
    }
};

// An exact type test (the class is final): much cheaper than a cast that
// searches the class tree, and walks up deep trees call it at every level.
XmlNode* NodeOf(Avm1Object* o)
{
    // Objects without a host, or whose host is another native type, are not nodes. Every accessor
    // and method below returns early for them.
    if (!o || !o->host)
        return nullptr;
    Avm1Host& h = *o->host;
    return typeid(h) == typeid(XmlNode) ? static_cast<XmlNode*>(&h) : nullptr;
}

struct XmlClasses {
    Avm1Object* nodeCtor = nullptr;
};

// The prototype is read from the constructor on each call, so new nodes follow a script that
// replaces XMLNode.prototype. A non-object prototype yields null.
Avm1Object* NodePrototype(Avm1Vm& vm, const XmlClasses& classes)
{
    Avm1Value p = vm.Get(classes.nodeCtor, "prototype");
    return p.IsObject() ? p.o : nullptr;
}

/// Gives `o` the native state of a node and returns it.
XmlNode* MakeNode(Avm1Object* o, uint8_t type, const Avm1Value& text)
{
    // Replaces any host `o` already had. Only name (for elements) or value (for other types) is
    // set from `text`.
    auto node = std::make_shared<XmlNode>();
    node->type = type;
    if (type == Avm1XmlParsedNode::Element)
        node->name = text;
    else
        node->value = text;
    o->host = node;
    return node.get();
}

Avm1Object* NewNode(Avm1Vm& vm, const XmlClasses& classes, uint8_t type, const Avm1Value& text)
{
    Avm1Object* o = vm.NewObject(NodePrototype(vm, classes));
    MakeNode(o, type, text);
    return o;
}

// The attributes object is created on first request, so nodes that never have attributes carry
// none.
Avm1Object* Attributes(Avm1Vm& vm, XmlNode& n)
{
    if (!n.attributes)
        n.attributes = vm.NewObject();
    return n.attributes;
}

// Removes the first matching entry from the parent's children and clears the parent link. The link
// is cleared even if the child was missing from that list. Non-nodes and orphans are left as they
// are.
void Detach(Avm1Object* child)
{
    XmlNode* c = NodeOf(child);
    if (!c || !c->parent)
        return;
    if (XmlNode* p = NodeOf(c->parent)) {
        auto it = std::find(p->children.begin(), p->children.end(), child);
        if (it != p->children.end())
            p->children.erase(it);
    }
    c->parent = nullptr;
}

/// Whether `child` may be put under `parent`: both nodes, and the child
/// neither the parent itself nor one of its ancestors.
/// The walk up the parent's ancestors is charged to the script's budget
/// (one action per 16 levels): appending under deep trees costs in
/// proportion to their depth.
bool CanAdopt(Avm1Vm& vm, Avm1Object* parent, Avm1Object* child)
{
    XmlNode* node = NodeOf(parent);
    if (!node || !NodeOf(child))
        return false;
    if (parent == child)
        return false;
    // `steps` counts the levels walked. For example, 40 levels charge 40/16 = 2 actions and 15
    // levels charge none. The charge is made on both the refusing path and the accepting path.
    uint64_t steps = 0;
    for (XmlNode* n = node; n && n->parent; n = NodeOf(n->parent), ++steps)
        if (n->parent == child) {
            vm.ChargeWork(steps / 16);
            return false;
        }
    vm.ChargeWork(steps / 16);
    return true;
}

/// The index of `child` among the children of its parent, or -1.
long IndexInParent(Avm1Object* child)
{
    // A linear search. It returns -1 for non-nodes, orphans, and a child that is missing from its
    // parent's list.
    XmlNode* c = NodeOf(child);
    XmlNode* p = c ? NodeOf(c->parent) : nullptr;
    if (!p)
        return -1;
    auto it = std::find(p->children.begin(), p->children.end(), child);
    return it == p->children.end() ? -1 : static_cast<long>(it - p->children.begin());
}

/// Own enumerable property names of `o`, oldest first.
std::vector<std::string> OldestFirst(Avm1Object* o)
{
    // Reverses the order OwnNames(true) gives. toString, cloneNode and getPrefixForNamespace rely
    // on this order to walk attributes in the order they were set.
    std::vector<std::string> names = o->OwnNames(true);
    std::reverse(names.begin(), names.end());
    return names;
}

// Serializes with an explicit work stack instead of recursion, so tree depth does not grow the
// native stack. Output size is checked with CheckLength as it grows. For example, <a><b/>t</a>
// pops a (writes "<a>", pushes close, t, b), then b ("<b />"), then t, then the close step
// ("</a>").
std::string NodeToString(Avm1Vm& vm, Avm1Object* root)
{
    std::string out;
    // Only document nodes print their declarations, converted to strings and written ahead of the
    // tree. Null or undefined declarations are skipped.
    if (XmlNode* r = NodeOf(root); r && r->document) {
        for (const char* decl : {"xmlDecl", "docTypeDecl"}) {
            Avm1Value d = vm.Get(root, decl);
            if (!d.IsNullish())
                out += vm.ToString(d);
        }
    }
    // Work list of nodes to open, and of end tags (a closing entry) to write.
    struct Step {
        Avm1Object* node;
        bool close;
        std::string endTag;
    };
    std::vector<Step> work{{root, false, {}}};
    while (!work.empty()) {
        Step step = std::move(work.back());
        work.pop_back();
        if (step.close) {
            out += step.endTag;
            vm.CheckLength(out.size());
            continue;
        }
        XmlNode* n = NodeOf(step.node);
        if (!n)
            continue;
        // Non-element nodes print only their escaped value, and a null value prints nothing.
        if (n->type != Avm1XmlParsedNode::Element) {
            if (!n->value.IsNullish())
                out += Avm1XmlEscape(vm.ToString(n->value));
            vm.CheckLength(out.size());
            continue;
        }
        // Takes a snapshot of the children before the name and attributes are converted to
        // strings. The children pushed below are then the ones present at the start of this step.
        const std::vector<Avm1Object*> children = n->children;
        // An element with a null name writes no tag of its own, only its children. A document
        // node, whose name is null, therefore prints as its contents.
        const bool named = !n->name.IsNullish();
        if (named) {
            const std::string name = vm.ToString(n->name);
            out += '<' + name;
            if (Avm1Object* attrs = n->attributes)
                for (const std::string& key : OldestFirst(attrs)) {
                    // Attribute values are escaped but keys are written as they are.
                    out += ' ' + key + "=\"" + Avm1XmlEscape(vm.ToString(vm.Get(attrs, key))) + '"';
                    vm.CheckLength(out.size());
                }
            // A childless element self-closes as "<name />" and pushes no closing step.
            if (children.empty()) {
                out += " />";
                continue;
            }
            out += '>';
            // The closing step is pushed before the children. The stack pops it only after every
            // child has been written.
            work.push_back({nullptr, true, "</" + name + '>'});
        }
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            work.push_back({*it, false, {}});
        // Pending work entries are counted along with the output, so a huge tree trips the length
        // check before its text is written.
        vm.CheckLength(out.size() + work.size());
    }
    return out;
}

// A shallow clone copies the type, name, value and a fresh attributes object, but not the children
// or parent. The document flag is not copied, and the copy is made on XMLNode.prototype, so a
// cloned XML object prints no declarations.
Avm1Object* CloneNode(Avm1Vm& vm, const XmlClasses& classes, Avm1Object* source, bool deep)
{
    auto copyOne = [&](Avm1Object* from) {
        XmlNode* f = NodeOf(from);
        // The text passed here is discarded: name and value are copied straight from the source
        // just below.
        Avm1Object* to = NewNode(vm, classes, f->type, Avm1Value());
        XmlNode* t = NodeOf(to);
        t->name = f->name;
        t->value = f->value;
        if (f->attributes) {
            Avm1Object* attrs = Attributes(vm, *t);
            for (const std::string& key : OldestFirst(f->attributes))
                vm.Set(attrs, key, vm.Get(f->attributes, key));
        }
        return to;
    };
    Avm1Object* top = copyOne(source);
    if (!deep)
        return top;
    // Works through pairs of (source node, its copy). Each child is copied, linked under the copy
    // in order and queued, so its own children are copied later. Non-node children are skipped.
    std::vector<std::pair<Avm1Object*, Avm1Object*>> work{{source, top}};
    while (!work.empty()) {
        auto [from, to] = work.back();
        work.pop_back();
        const std::vector<Avm1Object*> children = NodeOf(from)->children;
        for (Avm1Object* child : children) {
            if (!NodeOf(child))
                continue;
            Avm1Object* copy = copyOne(child);
            NodeOf(copy)->parent = to;
            NodeOf(to)->children.push_back(copy);
            work.emplace_back(child, copy);
        }
    }
    return top;
}

/// Replaces the children of the document `doc` with the nodes of `text`.
void ParseInto(Avm1Vm& vm, const XmlClasses& classes, Avm1Object* doc, const std::string& text)
{
    // Any current children are detached first. The loop runs over a copy of the list because
    // Detach erases from it.
    XmlNode* d = NodeOf(doc);
    if (!d)
        return;
    for (Avm1Object* c : std::vector<Avm1Object*>(d->children))
        Detach(c);
    // ignoreWhite is read through the object, so an own value overrides the XML.prototype default
    // of false.
    const Avm1XmlParseResult parsed = Avm1ParseXml(text, vm.ToBool(vm.Get(doc, "ignoreWhite")));
    // Each node with an "id" attribute is stored in idMap under that value. A later node with the
    // same id replaces an earlier one. Without an idMap object, no ids are recorded.
    Avm1Value idMapV = vm.Get(doc, "idMap");
    Avm1Object* idMap = idMapV.IsObject() ? idMapV.o : nullptr;
    std::vector<Avm1Object*> made(parsed.nodes.size(), nullptr);
    // Index 0 of the parsed list is the document entry. Its children are attached to `doc` itself.
    made[0] = doc;
    for (size_t i = 1; i < parsed.nodes.size(); ++i) {
        const Avm1XmlParsedNode& p = parsed.nodes[i];
        Avm1Object* o = NewNode(vm, classes, p.type,
                                p.type == Avm1XmlParsedNode::Element ? Avm1Value(p.name) : Avm1Value(p.value));
        made[i] = o;
        XmlNode* n = NodeOf(o);
        if (!p.attributes.empty()) {
            Avm1Object* attrs = Attributes(vm, *n);
            for (const auto& [k, v] : p.attributes) {
                // Attributes are set in parse order, so OldestFirst later gives them back in
                // source order.
                attrs->SetOwn(k, Avm1Value(v));
                if (idMap && k == "id")
                    vm.Set(idMap, v, Avm1Value(o));
            }
        }
        // The parser sets each node's parent to a node already in its list, so made[p.parent] is
        // filled in by the time it is read.
        Avm1Object* parent = made[p.parent];
        n->parent = parent;
        NodeOf(parent)->children.push_back(o);
    }
    // Declarations are set only when the text has them, so a declaration from an earlier parse
    // stays otherwise. status is always set. On a parse error, the nodes read before the error
    // remain attached.
    if (parsed.hasXmlDecl)
        vm.Set(doc, "xmlDecl", Avm1Value(parsed.xmlDecl));
    if (parsed.hasDocTypeDecl)
        vm.Set(doc, "docTypeDecl", Avm1Value(parsed.docTypeDecl));
    vm.Set(doc, "status", Avm1Value(parsed.status));
}

void Accessor(Avm1Vm& vm, Avm1Object* proto, const char* name, Avm1Native get, Avm1Native set = nullptr)
{
    // The property has an undefined value, is not enumerable and cannot be deleted. Reads and
    // writes go through the getter and the optional setter.
    Avm1Property& p = proto->SetOwn(name, Avm1Value(), kDontEnum | kDontDelete);
    p.getter = vm.NewFunction(std::move(get));
    if (set)
        p.setter = vm.NewFunction(std::move(set));
}

/// The namespace URI bound to `prefix` ("" for the default namespace) at `node`, or null.
Avm1Value NamespaceFor(Avm1Vm& vm, Avm1Object* node, const std::string& prefix)
{
    // Looks for "xmlns" or "xmlns:prefix" on the node, then on each ancestor in turn. The nearest
    // binding wins and its value is converted to a string.
    const std::string attr = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
    for (Avm1Object* cur = node; NodeOf(cur); cur = NodeOf(cur)->parent)
        if (Avm1Object* attrs = NodeOf(cur)->attributes)
            if (attrs->FindOwn(attr))
                return Avm1Value(vm.ToString(vm.Get(attrs, attr)));
    return Avm1Value::Null();
}

// Splits at the first colon. For example, "a:b:c" gives prefix "a" and local name "b:c". A name
// without a colon has prefix "" and the whole name as local name.
std::string NamePart(Avm1Vm& vm, XmlNode& n, bool prefix)
{
    if (n.name.IsNullish())
        return {};
    const std::string name = vm.ToString(n.name);
    const size_t colon = name.find(':');
    if (colon == std::string::npos)
        return prefix ? std::string() : name;
    return prefix ? name.substr(0, colon) : name.substr(colon + 1);
}

} // namespace

void Avm1InstallXml(Avm1Vm& vm, Avm1Object* g)
{
    auto classes = std::make_shared<XmlClasses>();

    // XMLNode(type, text): type 1 makes an element named text, 3 a text node holding it.
    Avm1Object* nodeProto = vm.NewObject();
    Avm1Object* nodeCtor = vm.NewFunction(
        [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
            if (!self)
                return {};
            // Any type other than 1 makes a text node. Text is converted to a string, and a
            // missing second argument leaves it null.
            const uint8_t type = vm.ToNumber(Arg(args, 0)) == 1 ? Avm1XmlParsedNode::Element : Avm1XmlParsedNode::Text;
            MakeNode(self, type, args.size() > 1 ? Avm1Value(vm.ToString(args[1])) : Avm1Value::Null());
            return {};
        },
        nodeProto);
    nodeProto->SetOwn("constructor", Avm1Value(nodeCtor), kDontEnum | kDontDelete);
    g->SetOwn("XMLNode", Avm1Value(nodeCtor), kDontEnum);
    classes->nodeCtor = nodeCtor;
    vm.KeepAlive(nodeCtor);

    // Wraps a picker into a getter. The getter returns undefined for non-nodes and null when the
    // picker finds no object.
    auto related = [](auto pick) {
        return [pick](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
            XmlNode* n = NodeOf(self);
            if (!n)
                return {};
            Avm1Object* o = pick(self, *n);
            return o ? Avm1Value(o) : Avm1Value::Null();
        };
    };
    Accessor(vm, nodeProto, "firstChild", related([](Avm1Object*, XmlNode& n) {
                 return n.children.empty() ? nullptr : n.children.front();
             }));
    Accessor(vm, nodeProto, "lastChild", related([](Avm1Object*, XmlNode& n) {
                 return n.children.empty() ? nullptr : n.children.back();
             }));
    Accessor(vm, nodeProto, "parentNode", related([](Avm1Object*, XmlNode& n) { return n.parent; }));
    Accessor(vm, nodeProto, "nextSibling", related([](Avm1Object* self, XmlNode& n) -> Avm1Object* {
                 // Returns null when the node has no parent or is missing from its parent's list,
                 // and also for the last child.
                 const long i = IndexInParent(self);
                 if (i < 0)
                     return nullptr;
                 const auto& sibs = NodeOf(n.parent)->children;
                 return size_t(i + 1) < sibs.size() ? sibs[size_t(i + 1)] : nullptr;
             }));
    Accessor(vm, nodeProto, "previousSibling", related([](Avm1Object* self, XmlNode& n) -> Avm1Object* {
                 const long i = IndexInParent(self);
                 // Index 0 and -1 both give null, so this never reads before the start of the
                 // list.
                 return i > 0 ? NodeOf(n.parent)->children[size_t(i - 1)] : nullptr;
             }));
    Accessor(vm, nodeProto, "childNodes", [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        XmlNode* n = NodeOf(self);
        if (!n)
            return {};
        if (!n->childArray)
            n->childArray = vm.NewArray();
        n->childArray->elements.assign(n->children.begin(), n->children.end());
        return Avm1Value(n->childArray);
    });
    Accessor(vm, nodeProto, "attributes",
             [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
                 XmlNode* n = NodeOf(self);
                 return n ? Avm1Value(Attributes(vm, *n)) : Avm1Value();
             },
             [](Avm1Vm&, Avm1Object* self, Avm1Args args) -> Avm1Value {
                 // Only objects are accepted and anything else is ignored. The object is stored as
                 // is, so later changes to it show in the node's attributes.
                 if (XmlNode* n = NodeOf(self); n && Arg(args, 0).IsObject())
                     n->attributes = args[0].o;
                 return {};
             });
    Accessor(vm, nodeProto, "nodeType", [](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
        XmlNode* n = NodeOf(self);
        return n ? Avm1Value(double(n->type)) : Avm1Value();
    });
    Accessor(vm, nodeProto, "nodeName",
             [](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
                 XmlNode* n = NodeOf(self);
                 return n ? n->name : Avm1Value();
             },
             [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
                 if (XmlNode* n = NodeOf(self))
                     n->name = Arg(args, 0).IsNullish() ? Avm1Value::Null() : Avm1Value(vm.ToString(args[0]));
                 return {};
             });
    Accessor(vm, nodeProto, "nodeValue",
             [](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
                 XmlNode* n = NodeOf(self);
                 return n ? n->value : Avm1Value();
             },
             [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
                 if (XmlNode* n = NodeOf(self))
                     n->value = Arg(args, 0).IsNullish() ? Avm1Value::Null() : Avm1Value(vm.ToString(args[0]));
                 return {};
             });
    Accessor(vm, nodeProto, "prefix", [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        XmlNode* n = NodeOf(self);
        // Returns undefined for non-nodes and null for an unnamed node. For a name without a colon
        // the prefix is "".
        if (!n || n->name.IsNullish())
            return n ? Avm1Value::Null() : Avm1Value();
        return Avm1Value(NamePart(vm, *n, true));
    });
    Accessor(vm, nodeProto, "localName", [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        XmlNode* n = NodeOf(self);
        if (!n || n->name.IsNullish())
            return n ? Avm1Value::Null() : Avm1Value();
        return Avm1Value(NamePart(vm, *n, false));
    });
    Accessor(vm, nodeProto, "namespaceURI", [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        XmlNode* n = NodeOf(self);
        if (!n || n->name.IsNullish())
            return n ? Avm1Value::Null() : Avm1Value();
        Avm1Value uri = NamespaceFor(vm, self, NamePart(vm, *n, true));
        // An unbound prefix gives "" rather than null.
        return uri.IsNull() ? Avm1Value("") : uri;
    });

    vm.Method(nodeProto, "appendChild", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        Avm1Value child = Arg(args, 0);
        // Quietly ignores non-nodes, a child that would make a cycle, and a child already under
        // this node. That last case means appending an existing child does not move it to the end.
        if (!child.IsObject() || !CanAdopt(vm, self, child.o) || NodeOf(child.o)->parent == self)
            return {};
        Detach(child.o);
        NodeOf(child.o)->parent = self;
        NodeOf(self)->children.push_back(child.o);
        return {};
    });
    vm.Method(nodeProto, "insertBefore", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        Avm1Value child = Arg(args, 0), before = Arg(args, 1);
        // `before` must currently be a child of this node, and a child already under this node is
        // left where it is.
        if (!child.IsObject() || !before.IsObject() || child.o == before.o || !CanAdopt(vm, self, child.o) ||
            !NodeOf(before.o) || NodeOf(before.o)->parent != self || NodeOf(child.o)->parent == self)
            return {};
        Detach(child.o);
        // If `before` names this node as its parent but is missing from its children, the index is
        // -1 and the new child is appended.
        const long at = IndexInParent(before.o);
        auto& kids = NodeOf(self)->children;
        kids.insert(kids.begin() + (at < 0 ? long(kids.size()) : at), child.o);
        NodeOf(child.o)->parent = self;
        return {};
    });
    vm.Method(nodeProto, "removeNode", [](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
        Detach(self);
        return {};
    });
    vm.Method(nodeProto, "hasChildNodes", [](Avm1Vm&, Avm1Object* self, Avm1Args) -> Avm1Value {
        XmlNode* n = NodeOf(self);
        return n ? Avm1Value(!n->children.empty()) : Avm1Value();
    });
    vm.Method(nodeProto, "cloneNode", [classes](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (!NodeOf(self))
            return {};
        // The clone is deep only when the first argument is truthy.
        return Avm1Value(CloneNode(vm, *classes, self, vm.ToBool(Arg(args, 0))));
    });
    vm.Method(nodeProto, "toString", [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        if (!NodeOf(self))
            return Avm1Value("[object Object]");
        return Avm1Value(NodeToString(vm, self));
    });
    vm.Method(nodeProto, "getNamespaceForPrefix", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (!NodeOf(self))
            return {};
        return NamespaceFor(vm, self, vm.ToString(Arg(args, 0)));
    });
    vm.Method(nodeProto, "getPrefixForNamespace", [](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        if (!NodeOf(self))
            return {};
        const std::string uri = vm.ToString(Arg(args, 0));
        // Walks from this node up through its ancestors, and through each node's attributes in
        // order. The first xmlns attribute whose value equals the URI decides the result.
        for (Avm1Object* cur = self; NodeOf(cur); cur = NodeOf(cur)->parent) {
            Avm1Object* attrs = NodeOf(cur)->attributes;
            if (!attrs)
                continue;
            for (const std::string& key : OldestFirst(attrs)) {
                // A key such as "xmlnsfoo" passes this test but matches neither branch below, so
                // the search continues.
                if (key.rfind("xmlns", 0) != 0 || vm.ToString(vm.Get(attrs, key)) != uri)
                    continue;
                if (key == "xmlns")
                    return Avm1Value("");
                // For example, "xmlns:svg" has ':' at index 5 and yields "svg". A bare "xmlns:" is
                // too short and is skipped.
                if (key.size() > 6 && key[5] == ':')
                    return Avm1Value(key.substr(6));
            }
        }
        return Avm1Value::Null();
    });

    // XML(source): a document node; the source, when given, is parsed into it.
    Avm1Object* xmlProto = vm.NewObject(nodeProto);
    Avm1Object* xmlCtor = vm.NewFunction(
        [classes](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
            if (!self)
                return {};
            // A document is an element node with a null name, so toString prints only its
            // children.
            XmlNode* n = MakeNode(self, Avm1XmlParsedNode::Element, Avm1Value::Null());
            n->document = true;
            // Each document gets its own idMap, which ParseInto fills from id attributes.
            self->SetOwn("idMap", Avm1Value(vm.NewObject()), kDontEnum);
            if (!Arg(args, 0).IsNullish())
                ParseInto(vm, *classes, self, vm.ToString(args[0]));
            else
                vm.Set(self, "status", Avm1Value(0));
            return {};
        },
        xmlProto);
    xmlProto->SetOwn("constructor", Avm1Value(xmlCtor), kDontEnum | kDontDelete);
    g->SetOwn("XML", Avm1Value(xmlCtor), kDontEnum);
    // These defaults live on XML.prototype. Own properties set on a document shadow them.
    xmlProto->SetOwn("contentType", Avm1Value("application/x-www-form-urlencoded"), kDontEnum);
    xmlProto->SetOwn("ignoreWhite", Avm1Value(false), kDontEnum);
    xmlProto->SetOwn("loaded", Avm1Value(), kDontEnum);

    vm.Method(xmlProto, "parseXML", [classes](Avm1Vm& vm, Avm1Object* self, Avm1Args args) -> Avm1Value {
        // Works on any node object, not only documents, and replaces that node's children.
        ParseInto(vm, *classes, self, vm.ToString(Arg(args, 0)));
        return {};
    });
    vm.Method(xmlProto, "createElement", [classes](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        // `this` is not used. The new node is unattached and made on XMLNode.prototype.
        return Avm1Value(NewNode(vm, *classes, Avm1XmlParsedNode::Element, Avm1Value(vm.ToString(Arg(args, 0)))));
    });
    vm.Method(xmlProto, "createTextNode", [classes](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        return Avm1Value(NewNode(vm, *classes, Avm1XmlParsedNode::Text, Avm1Value(vm.ToString(Arg(args, 0)))));
    });
    // Nothing is loaded by script here: the requests are refused at once.
    auto notLoaded = [](Avm1Vm& vm, Avm1Object* self, Avm1Args) -> Avm1Value {
        if (self)
            vm.Set(self, "loaded", Avm1Value(false));
        return Avm1Value(false);
    };
    vm.Method(xmlProto, "load", notLoaded);
    vm.Method(xmlProto, "sendAndLoad", [](Avm1Vm& vm, Avm1Object*, Avm1Args args) -> Avm1Value {
        // The target object, the second argument, is the one marked as not loaded.
        if (Arg(args, 1).IsObject())
            vm.Set(args[1].o, "loaded", Avm1Value(false));
        return Avm1Value(false);
    });
    vm.Method(xmlProto, "send", [](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return Avm1Value(false); });
    // The request headers and byte counters are accepted and answer undefined.
    vm.Method(xmlProto, "addRequestHeader", [](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return {}; });
    vm.Method(xmlProto, "getBytesLoaded", [](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return {}; });
    vm.Method(xmlProto, "getBytesTotal", [](Avm1Vm&, Avm1Object*, Avm1Args) -> Avm1Value { return {}; });
}

} // namespace fnk::swf
