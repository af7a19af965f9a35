#pragma once
// The once-only tear-down of the process-wide objects, in the order that
// lets each one still use those it depends on: the controller and the
// calendar exchanger first, then the collection (which writes its indexes),
// the clock, the settings, client and edition files, and last the
// collection library's environment and item cache. Safe to call when some
// of them were never created, and more than once. When the collection
// cannot write its indexes (a full disk) the rest is still torn down and
// that error is raised at the end; callers in destructors catch it.

void DestroyProcessObjects();
