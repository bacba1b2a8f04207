# TELM_EPOCH: the time, in seconds since 1970, that the packed files of a
# release carry (the ZIP's entries, the MSI's cabinet and summary), so that
# two packagings of one commit agree: SOURCE_DATE_EPOCH when the release
# process gives one, else the commit's time. Included by the packaging
# scripts of both builds, with source_dir set.
set(TELM_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(NOT TELM_EPOCH MATCHES "^[0-9]+$")
    execute_process(COMMAND git -C ${source_dir} log -1 --format=%ct
                    OUTPUT_VARIABLE TELM_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT TELM_EPOCH MATCHES "^[0-9]+$")
    # Sources without their history: 1980-01-01, the ZIP format's first day.
    set(TELM_EPOCH 315532800)
endif()
