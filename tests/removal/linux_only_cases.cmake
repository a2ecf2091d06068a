# Cases of the core suite that need what only Linux has; the Windows suite
# runs without them (a gtest negative filter, ':'-separated). The existence
# table makes symbolic links (a privilege on Windows) and a folder named
# with a star (no valid name there); the Windows table has its own. The
# failure fields take "/d/r.txt" for an absolute path, which on Windows has
# no drive and so is relative.
set(linux_only_cases "Paths/ResultExists.*:FailureFields.KeepReasonAndSystemError")
