#pragma once

// Forced into the platform's seam sources where the tests build them a
// second time (removal_system_real): every call of the seam takes the name
// real_<name> there, so that one test program holds the platform's calls
// and, under the usual names, the calls of the fault seam that forward to
// them. Types keep their names. A source that includes this header after
// defining SEAM_NAME(name) as `name` sees the usual names again.

// The library's and the system's own headers first, so that none of their
// names is touched (unistd.h's sync and truncate, the streams' sync).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>
#ifndef _WIN32
#include <unistd.h>
#endif

#ifndef SEAM_NAME
#define SEAM_NAME(name) real_##name
#endif

#define errorText SEAM_NAME(errorText)
#define errorOfKind SEAM_NAME(errorOfKind)
#define pathFromUtf8 SEAM_NAME(pathFromUtf8)
#define displayName SEAM_NAME(displayName)
#define currentFolder SEAM_NAME(currentFolder)
#define finalTarget SEAM_NAME(finalTarget)
#define temporaryFolder SEAM_NAME(temporaryFolder)
#define namesMayEndInSpaceOrDot SEAM_NAME(namesMayEndInSpaceOrDot)
#define statusOf SEAM_NAME(statusOf)
#define identitiesAreReliable SEAM_NAME(identitiesAreReliable)
#define isPseudoFileSystem SEAM_NAME(isPseudoFileSystem)
#define comparableName SEAM_NAME(comparableName)
#define forEachName SEAM_NAME(forEachName)
#define openForReading SEAM_NAME(openForReading)
#define lockShared SEAM_NAME(lockShared)
#define allowWaiting SEAM_NAME(allowWaiting)
#define adviseSequential SEAM_NAME(adviseSequential)
#define readSome SEAM_NAME(readSome)
#define readAt SEAM_NAME(readAt)
#define openUncached SEAM_NAME(openUncached)
#define bytesInMemory SEAM_NAME(bytesInMemory)
#define openForWriting SEAM_NAME(openForWriting)
#define lockExclusively SEAM_NAME(lockExclusively)
#define writeAll SEAM_NAME(writeAll)
#define writeAllAt SEAM_NAME(writeAllAt)
#define truncate SEAM_NAME(truncate)
#define sync SEAM_NAME(sync)
#define freeRange SEAM_NAME(freeRange)
#define shareBlocks SEAM_NAME(shareBlocks)
#define openAnonymousFileIn SEAM_NAME(openAnonymousFileIn)
#define createTemporaryFile SEAM_NAME(createTemporaryFile)
#define carryOverAttributes SEAM_NAME(carryOverAttributes)
#define replaceFile SEAM_NAME(replaceFile)
#define removeFile SEAM_NAME(removeFile)
#define syncFolder SEAM_NAME(syncFolder)
#define openPlace SEAM_NAME(openPlace)
#define statusAt SEAM_NAME(statusAt)
#define foreignOwnerAt SEAM_NAME(foreignOwnerAt)
#define openForWritingAt SEAM_NAME(openForWritingAt)
#define openExistingAt SEAM_NAME(openExistingAt)
#define reopenForWriting SEAM_NAME(reopenForWriting)
#define createPrivateFile SEAM_NAME(createPrivateFile)
#define carryOverOwner SEAM_NAME(carryOverOwner)
#define giveNewFilePermissions SEAM_NAME(giveNewFilePermissions)
#define putInPlace SEAM_NAME(putInPlace)
#define removeAt SEAM_NAME(removeAt)
#define removeStaleTemporaryFiles SEAM_NAME(removeStaleTemporaryFiles)
#define randomBytes SEAM_NAME(randomBytes)
#define anotherProcessorIsIdle SEAM_NAME(anotherProcessorIsIdle)
