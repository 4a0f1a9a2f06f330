#pragma once

#include <Platform/Concurrency/Concurrency.h>
#include <Platform/Concurrency/Testing.h>

using Platform::Testing::eventually;
using Platform::Testing::Gate;
