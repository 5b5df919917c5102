// The one private CUPS scheduler of the platform tests, started before the first test.
#pragma once

#include "support/cups_sandbox.h"

// libcups reads the scheduler's address once per process, so every test here shares one sandbox.
kestor::test::CupsSandbox& Sandbox();
