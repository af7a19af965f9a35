#pragma once
// The once-only tear-down of the process-wide objects, in the order that
// lets each one still use those it depends on: the controller and the
// calendar exchanger first, then the collection (which writes its indexes),
// the clock, the settings, client and edition files, and last the
// collection library's environment and item cache. Safe to call when some
// of them were never created, and more than once. Its twin is
// CreateProcessObjects (ProcessStartup.h), which makes them.
//
// Every object is torn down even when writing an index fails; the first
// such failure is raised once everything is gone.

void DestroyProcessObjects();
