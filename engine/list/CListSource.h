#pragma once

#include "platform/CFile.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class CListReader;
class CRunContext;
class CTempFile;

// A list as an action reads it, and the one place that tells lists that can be read again from
// lists that can be read once only. A file or a device is opened by name for every pass. The
// process's standard input (named /dev/stdin) is read through its descriptor from where it
// stands, never reopened by name: a shell may have read a header line from it, and a socket
// cannot be opened by name. A FIFO is opened as cat opens it: the action waits for its writer
// (and stops waiting when the run is stopped). Standard input, FIFOs, pipes and sockets can be
// read once only: for an action that reads its list twice they are first kept in an unnamed
// file in the run directory, copied block by block through the reader, so that a line it
// refuses ends the copy (/dev/zero as standard input stops at its first block, not when the
// disk is full). The kept copy is removed with this object.
// Lives on the worker thread, inside the action that reads the list.
class CListSource {
public:
    enum class Passes { One, Two };

    // The name the front ends give the process's standard input.
    static constexpr const char* kStandardInput = "/dev/stdin";

    CListSource(CRunContext& context, std::string name, Passes passes = Passes::One);
    ~CListSource();
    CListSource(const CListSource&) = delete;
    CListSource& operator=(const CListSource&) = delete;

    // Opens `reader` on the list for its next pass, in blocks of `blockSize`: a kept list from
    // its start, keeping it first on the first pass. Raises `openFailure` naming the list (and
    // what the reader and the temporary file raise while keeping); false, with the reader
    // closed, when the run was stopped meanwhile.
    bool Open(CListReader& reader, std::size_t blockSize, const char* openFailure = "failed to open file");
    const std::string& Name() const { return m_name; }
    // A name under which the list can be opened again for reads at any place (after Open): the
    // kept copy's when the list is kept.
    std::string ReopenName() const;

    // Opens `name` for one pass as described above. False with errno; ECANCELED when
    // `keepWaiting` said stop while a FIFO had no writer yet.
    static bool OpenFile(const std::string& name, CFile& file, const std::function<bool()>& keepWaiting = {});

private:
    // Copies the list from `file` into the kept file through `reader`; false when stopped.
    bool Keep(CFile file, CListReader& reader, std::size_t blockSize);

    CRunContext& m_context;
    std::string m_name;
    Passes m_passes;
    std::unique_ptr<CTempFile> m_kept;
};
