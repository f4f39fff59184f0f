# Sourced first by the scripts that read the program over AT-SPI: the system's Python must have
# the modules named in $bus_modules (default pyatspi), and the script runs again on a session bus
# of its own, gone when it ends, so no two scripts share an accessibility bus. Sets $python.
python=/usr/bin/python3  # the system's, which has pyatspi
command -v dbus-run-session >/dev/null ||
  { echo "FAIL: dbus-run-session is missing (scripts/install-deps.sh)" >&2; exit 1; }
"$python" -c "import ${bus_modules:-pyatspi}" 2>/dev/null ||
  { echo "FAIL: python3 lacks ${bus_modules:-pyatspi} (scripts/install-deps.sh)" >&2; exit 1; }
if [ -z "${TAVRO_PRIVATE_BUS:-}" ]; then
  TAVRO_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v '^dbus-daemon\[' >&2)
fi
