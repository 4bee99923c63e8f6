#pragma once

#include <QString>

/// Turns many short UTF-8 texts into QStrings that share a few blocks of memory: each text
/// is a QString over its own part of a block, holding one reference to the block, which is
/// freed with its last text. Reading a page of rows this way makes one allocation per block
/// instead of one per text, and the thread that frees the rows frees a block per dozens of
/// texts.
///
/// The texts are ordinary QStrings: equal to `QString::fromUtf8` of the same bytes, each
/// ended by a '\0' as Qt expects, and a text that is written to is copied first (its block
/// is shared), so no text ever changes another. A text keeps its whole block alive, so only
/// texts of up to `kLongestPacked` bytes go into blocks; longer ones, the empty text, and
/// bytes that are not well-formed UTF-8 (which Qt reads with its own replacements) are made
/// by `QString::fromUtf8`.
class PackedTexts {
public:
    /// UTF-16 code units per block.
    static constexpr qsizetype kBlockUnits = 2048;
    /// The longest text (in UTF-8 bytes) put into a block.
    static constexpr qsizetype kLongestPacked = 256;

    /// The same text as `QString::fromUtf8(data, size)`.
    QString fromUtf8(const char* data, qsizetype size);

private:
    QString::DataPointer m_block; // the block being filled; holds a reference of its own
    qsizetype m_used = 0;         // code units of the block taken, terminators included
};
