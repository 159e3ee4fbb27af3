#pragma once
#include <cstddef>

// A compiled effect is walked here, field by field, before the platform parses it, because
// the platform trusts every count and offset of the binary. The walk follows the platform's
// own reading order: the signature 0xFEFF0901, the offset of the structure, the parameters
// with their types, values and annotations, the techniques with their passes and states,
// the strings and the resources. It refuses the effect when any count, offset or size
// leads outside the blob, a name or string has no terminating zero, an object id exceeds
// the object count, a number is not shaped as its class (a scalar 1 x 1, a vector 1 x 1-4,
// a matrix 1-4 x 1-4, of booleans, integers or floats), a structure has no members, a
// state that sets a shader, texture or sampler holds anything but one (or a null integer),
// a resource names a state or sampler that is not there, a shader's token stream does not
// start with a version token and end inside the blob (its constant table too), or a shader
// names a register its kind of shader does not have. A refused effect counts as missing.
bool IsReadableEffect(const void* bytes, size_t size);
