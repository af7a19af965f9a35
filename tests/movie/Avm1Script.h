/*
 * Builds test movies from small closures: each expression or statement appends its actions to a
 * SwfActionBuilder when called, so a script is a tree of lambdas that Script flattens in order.
 * Expressions leave one value on the stack; Trace and Do consume it, and Let and SetMember store
 * it. Play wraps the actions in a one-frame movie of the given SWF version and starts a player
 * whose trace lines go into the caller's vector, and Traces keeps only those lines. Call and New
 * pass their arguments through PushArgs, last to first with the count on top.
 */
#pragma once
// A small notation for test scripts: expressions and statements that
// assemble the actions of a one-frame movie, and running it for its traces.
#include "SwfActionBuilder.h"
#include "SwfCharacterLibrary.h"
#include "SwfPlayer.h"
#include "SwfWriter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fnk::swf::testscript {

// Action codes for the builders below; kCallMethod and kNewObject read the argument layout that
// PushArgs writes.
enum Op : uint8_t {
    kPop = 0x17, kGetVariable = 0x1C, kSetVariable = 0x1D, kTrace = 0x26, kNewObject = 0x40, kTypeOf = 0x44,
    kAdd2 = 0x47, kGetMember = 0x4E, kSetMember = 0x4F, kCallMethod = 0x52, kNewMethod = 0x53, kStrictEquals = 0x66,
};

/// An expression: actions that leave one value on the stack.
using E = std::function<void(SwfActionBuilder&)>;

inline E Str(std::string s) { return [s](SwfActionBuilder& b) { b.PushString(s); }; }
inline E Num(double n) { return [n](SwfActionBuilder& b) { b.PushNumber(n); }; }
inline E Bool(bool v) { return [v](SwfActionBuilder& b) { b.PushBool(v); }; }
/// A variable, or a dotted path of members from one ("flash.geom.Point").
inline E Var(const std::string& path)
{
    // Splits at each dot: the first segment is read as a variable and each later one as a member
    // of the value before it. "flash.geom.Point" becomes one variable read and two member reads. A
    // path with no dot is a single variable read, because substr(0, npos) takes the whole string.
    return [path](SwfActionBuilder& b) {
        size_t dot = path.find('.');
        b.PushString(path.substr(0, dot)).Op(kGetVariable);
        while (dot != std::string::npos) {
            const size_t next = path.find('.', dot + 1);
            // Takes the text between this dot and the next, or to the end when there is no next
            // dot.
            b.PushString(path.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1))
                .Op(kGetMember);
            dot = next;
        }
    };
}
inline E Get(E obj, std::string name) { return [=](SwfActionBuilder& b) { obj(b); b.PushString(name).Op(kGetMember); }; }
inline void PushArgs(SwfActionBuilder& b, const std::vector<E>& args)
{
    // The last argument goes first, so the first argument sits just under the count.
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        (*it)(b);
    b.PushNumber(double(args.size()));
}
inline E Call(E obj, std::string method, std::vector<E> args = {})
{
    return [=](SwfActionBuilder& b) {
        PushArgs(b, args);
        obj(b);
        // The order matters: the arguments and their count, then the receiver, then the method
        // name on top.
        b.PushString(method).Op(kCallMethod);
    };
}
/// `new` of a global class ("XML") or of a member path ("flash.geom.Point").
inline E New(std::string cls, std::vector<E> args = {})
{
    return [=](SwfActionBuilder& b) {
        PushArgs(b, args);
        // The last dot splits a member path: "flash.geom.Point" reads flash.geom as a value and
        // constructs its member Point with kNewMethod. A plain name uses kNewObject.
        const size_t dot = cls.rfind('.');
        if (dot == std::string::npos) {
            b.PushString(cls).Op(kNewObject);
        } else {
            Var(cls.substr(0, dot))(b);
            b.PushString(cls.substr(dot + 1)).Op(kNewMethod);
        }
    };
}
inline E Plus(E a, E b) { return [=](SwfActionBuilder& s) { a(s); b(s); s.Op(kAdd2); }; }
inline E Same(E a, E b) { return [=](SwfActionBuilder& s) { a(s); b(s); s.Op(kStrictEquals); }; }
inline E TypeOf(E a) { return [=](SwfActionBuilder& s) { a(s); s.Op(kTypeOf); }; }

/// A statement.
using S = std::function<void(SwfActionBuilder&)>;
// The name is pushed before the value, the order kSetVariable reads them in; SetMember likewise
// pushes object, name, then value.
inline S Let(std::string name, E v) { return [=](SwfActionBuilder& b) { b.PushString(name); v(b); b.Op(kSetVariable); }; }
inline S SetMember(E obj, std::string name, E v) { return [=](SwfActionBuilder& b) { obj(b); b.PushString(name); v(b); b.Op(kSetMember); }; }
inline S Trace(E v) { return [=](SwfActionBuilder& b) { v(b); b.Op(kTrace); }; }
inline S Do(E v) { return [=](SwfActionBuilder& b) { v(b); b.Op(kPop); }; }

inline SwfActionBuilder Script(const std::vector<S>& statements)
{
    SwfActionBuilder b;
    for (const S& s : statements)
        s(b);
    return b;
}

// The handler holds lines by reference, so lines must outlive the returned player; looping is
// switched off on the player before it is handed back.
inline std::unique_ptr<SwfPlayer> Play(uint8_t version, const std::vector<S>& statements, std::vector<std::string>& lines)
{
    SwfWriter w(version, {0, 2000, 0, 2000}, 12);
    w.SetBackgroundColor({255, 255, 255, 255});
    w.Timeline().DoAction(Script(statements).Bytes());
    w.Timeline().ShowFrame();
    auto player = std::make_unique<SwfPlayer>(SwfCharacterLibrary::Load(w.Finish(false)), SwfPlayer::CommandHandler{},
                                              [&lines](const std::string& l) { lines.push_back(l); });
    player->SetLoop(false);
    return player;
}

inline std::vector<std::string> Traces(uint8_t version, const std::vector<S>& statements)
{
    std::vector<std::string> lines;
    // The first frame's traces are collected during construction, and the player is destroyed at
    // the end of this statement, before lines is returned.
    Play(version, statements, lines);
    return lines;
}

} // namespace fnk::swf::testscript
