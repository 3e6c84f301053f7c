#pragma once
// The limits on everything read from outside the program: asset files, the
// preferences file, command-line numbers. They are stated here, once, so
// the readers, the messages and the tests agree on them.
//
// Each limit is far above what the shipped content needs (the deepest file,
// the character template, nests 15 levels and weighs 20 KB) and far below
// what would hurt: a reader that recurses, a message that echoes a value,
// a number that wraps when it is narrowed.
#include <cstddef>
#include <cstdint>
#include <limits>

namespace Platform::InputLimits {

// Nesting of JSON arrays and objects, counting the outermost one as 1. An
// object in a scene or template takes two levels (its list and itself), so
// this allows trees of about 50 levels of children.
inline constexpr int MaxJsonDepth = 100;

// Size of an asset file (scene, template, configuration, level).
inline constexpr std::size_t MaxAssetFileBytes = 16u * 1024u * 1024u;

// Size of the preferences file. The game stores a few short values there;
// a file larger than this is not one the game wrote.
inline constexpr std::size_t MaxPreferencesFileBytes = 4u * 1024u * 1024u;

// Templates instanced inside templates (a level holding a character holding
// a ball ...): a chain longer than this is a mistake, not a design.
inline constexpr int MaxTemplateNesting = 16;

// Bytes of an outside value (a name, a key, a bad value) repeated in a
// message; longer values are cut and say how long they were.
inline constexpr std::size_t MaxQuotedBytes = 80;

// Bytes of a library's own error text repeated in a message.
inline constexpr std::size_t MaxLibraryMessageBytes = 240;

// Integer fields of assets and preference values: 32-bit signed.
inline constexpr std::int64_t MinInt32 = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int64_t MaxInt32 = std::numeric_limits<std::int32_t>::max();

// Number fields of assets are 32-bit floats: a finite value beyond this
// would turn into infinity.
inline constexpr double MaxFloat = std::numeric_limits<float>::max();

// The largest whole number up to which a 32-bit float holds every whole
// number exactly (2^24). Amounts kept as floats in whole units (money) stay
// at or below it, or adding 1 stops changing them.
inline constexpr double MaxExactFloatInteger = 16777216.0;

}  // namespace Platform::InputLimits
