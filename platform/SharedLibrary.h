#pragma once
// Binding a shared library's functions at run time, all or none: for the
// libraries a program loads only when it first needs them.
#include <initializer_list>
#include <string>

namespace rt {

// One function of a library: where its address goes, and its name.
struct LibrarySlot {
    void** address;
    const char* symbol;
};

// Opens the library (its symbols kept to itself) and fills every slot;
// answers whether every one was found. When not, every slot is empty, the
// library is closed again, and failure says why, naming the library and the
// functions it lacks. A library that was bound stays open for the life of the
// process: the slots point into it.
bool BindLibrary(const char* name, std::initializer_list<LibrarySlot> slots, std::string& failure);

} // namespace rt
