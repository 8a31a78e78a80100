# Sets RCPCNV_CHANGELOG_EPOCH to the time of the newest entry of the
# changelog named by `changelog`, in seconds since 1970, from its trailer
# line (" -- NAME <ADDRESS>  Wed, 30 Dec 2026 21:00:00 +0000"); stops when
# it has no such date. Included by packaging/CMakeLists.txt and, in a tree
# without a commit to take the time from (a release tarball), by
# staged_times.cmake.
file(STRINGS "${changelog}" trailer REGEX "^ -- " LIMIT_COUNT 1)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(NOT trailer MATCHES
   "^ -- .*>  [A-Z][a-z][a-z], +([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([-+])([0-9][0-9])([0-9][0-9])$")
  message(FATAL_ERROR "packaging/changelog: the newest entry's trailer line "
                      "has no date of the form 'Wed, 30 Dec 2026 21:00:00 "
                      "+0000': ${trailer}")
endif()
set(month_name "${CMAKE_MATCH_2}")
set(offset_sign "${CMAKE_MATCH_7}")
set(date_parts)
foreach(part 1 3 4 5 6 8 9)
  list(APPEND date_parts "${CMAKE_MATCH_${part}}")
endforeach()
# Without leading zeros, which math(EXPR) need not read as decimal.
list(TRANSFORM date_parts REPLACE "^0+([0-9])" "\\1")
list(GET date_parts 0 day)
list(GET date_parts 1 year)
list(GET date_parts 2 hours)
list(GET date_parts 3 minutes)
list(GET date_parts 4 seconds)
list(GET date_parts 5 offset_hours)
list(GET date_parts 6 offset_minutes)
list(FIND months "${month_name}" month)
if(month EQUAL -1)
  message(FATAL_ERROR "packaging/changelog: no month '${month_name}' in "
                      "the newest entry's date: ${trailer}")
endif()
# Days since 1970-01-01 of a Gregorian date, counted in years that begin on
# 1 March, so that the leap day is the last day of its year.
math(EXPR month "${month} + 1")
if(month LESS_EQUAL 2)
  math(EXPR year "${year} - 1")
endif()
math(EXPR era "${year} / 400")
math(EXPR year_of_era "${year} - ${era} * 400")
math(EXPR day_of_year "(153 * ((${month} + 9) % 12) + 2) / 5 + ${day} - 1")
math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
math(EXPR RCPCNV_CHANGELOG_EPOCH
     "(${era} * 146097 + ${day_of_era} - 719468) * 86400 + ${hours} * 3600 + ${minutes} * 60 + ${seconds} - (${offset_sign}1) * (${offset_hours} * 3600 + ${offset_minutes} * 60)")
