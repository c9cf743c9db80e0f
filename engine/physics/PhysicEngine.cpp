#include "physics/PhysicEngine.h"

#include "reflection/Serialiser.h"

LUMORA_OBJECT_IMPL(PhysicEngine)

PhysicEngine::PhysicEngine()
{
    for (unsigned int row = 0; row < layerCount; ++row) collisionMatrix.emplace_back(layerCount - row, true);
    layerNames = {{0, "Default"}, {1, "Layer 1"}, {2, "Layer 2"}, {3, "Layer 3"}};
}

void PhysicEngine::InitReflection(Reflection::Type&) {}

void PhysicEngine::Serialise(Serialisation::Serialiser& serialiser)
{
    serialiser.Element("Number Of Layers", layerCount);
    if (serialiser.IsSerialising()) {
        for (auto& row : collisionMatrix) serialiser.Element("Collision Matrix Row", row);
        return;
    }
    // A document may hold rows of the wrong length or a huge layer count; rows are
    // padded with set bits or cut to the triangular shape, and at most 32 layers are
    // kept (collider layers are small indices).
    if (layerCount > 32) layerCount = 32;
    collisionMatrix.clear();
    for (unsigned int row = 0; row < layerCount; ++row) {
        std::vector<bool> bits;
        serialiser.Element("Collision Matrix Row", bits);
        bits.resize(layerCount - row, true);
        collisionMatrix.push_back(std::move(bits));
    }
}

bool PhysicEngine::LayersCollide(unsigned int a, unsigned int b) const
{
    unsigned int lo = a < b ? a : b;
    unsigned int hi = a < b ? b : a;
    if (hi >= layerCount || lo >= collisionMatrix.size()) return false;
    const std::vector<bool>& row = collisionMatrix[lo];
    unsigned int bit = layerCount - 1 - hi;
    return bit < row.size() && row[bit];
}

void PhysicEngine::SetLayersCollide(unsigned int a, unsigned int b, bool collide)
{
    unsigned int lo = a < b ? a : b;
    unsigned int hi = a < b ? b : a;
    if (hi >= layerCount || lo >= collisionMatrix.size()) return;
    std::vector<bool>& row = collisionMatrix[lo];
    unsigned int bit = layerCount - 1 - hi;
    if (bit < row.size()) row[bit] = collide;
}

void PhysicEngine::Update() {}
