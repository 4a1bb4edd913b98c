// Shared helpers of the tests: running program pieces on the headless backend.
#pragma once
