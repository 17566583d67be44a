#pragma once
// A read-only look at a register image: either the live image shared with the polling
// thread (atomic words) or a plain array. Reading outside it gives nothing, so a row
// or a grid cell with a stray address can never read past the end.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

class TRegView {
public:
    TRegView() = default;
    TRegView(std::span<const std::atomic<uint16_t>> words) : atomicWords(words) {}
    TRegView(std::span<const uint16_t> words) : plainWords(words) {}
    // The live image as the poll state holds it; a null image (failed allocation) is empty.
    TRegView(const std::atomic<uint16_t>* words, std::size_t count)
        : atomicWords(words ? std::span<const std::atomic<uint16_t>>(words, count)
                            : std::span<const std::atomic<uint16_t>>()) {}

    std::size_t size() const {
        return atomicWords.empty() ? plainWords.size() : atomicWords.size();
    }

    // The word at `adr`, read once; empty outside the image.
    std::optional<uint16_t> Read(std::size_t adr) const {
        if (!atomicWords.empty())
            return adr < atomicWords.size()
                       ? std::optional<uint16_t>(atomicWords[adr].load(std::memory_order_relaxed))
                       : std::nullopt;
        return adr < plainWords.size() ? std::optional<uint16_t>(plainWords[adr]) : std::nullopt;
    }

private:
    std::span<const std::atomic<uint16_t>> atomicWords;
    std::span<const uint16_t> plainWords;
};
