/*
 * Implements Color's reflection members: heap copies go through tracked allocation under the type
 * name, and serialisation writes or reads the packed value as one element named Value.
 */
#include "scene/Color.h"

#include "reflection/Serialiser.h"

std::string Color::ToString() const { return GetType().ToString(); }
Reflection::Type Color::GetType() const { return Reflection::Type(*this); }
Color* Color::Clone() const { return new Color(*this); }
void* Color::operator new(std::size_t size) { return Reflection::TrackedAllocate(size, ReflectedTypeName); }
void Color::operator delete(void* block) noexcept { Reflection::TrackedFree(block); }

void Color::Serialise(Serialisation::Serialiser& serialiser) { serialiser.Element("Value", value); }

void Color::InitReflection(Reflection::Type&) {}
