-- The Lua twins of bench/zslKernels.zsl, for the same sizes.
local K = {}

function K.Fib(n)
    if n < 2 then return n end
    return K.Fib(n - 1) + K.Fib(n - 2)
end

function K.Count(n)
    local i = 0
    while i < n do i = i + 1 end
    return i
end

function K.SqrtLoop(n)
    local hits = 0
    for _ = 1, n do
        if math.sqrt(16.0) == 4.0 then hits = hits + 1 end
    end
    return hits
end

function K.BuildString(n)
    -- Lua's own way to build a long string: a buffer of pieces.
    local parts = {}
    for i = 0, n - 1 do parts[#parts + 1] = tostring(i) end
    return #table.concat(parts)
end

local Counter = {}
Counter.__index = Counter
function Counter:Inc() self.m_iCount = self.m_iCount + 1 end
function Counter:Get() return self.m_iCount end

function K.CallLoop(n)
    local c = setmetatable({m_iCount = 0}, Counter)
    for _ = 1, n do c:Inc() end
    return c:Get()
end

function K.SumArray(n, rounds)
    local a = {}
    for i = 0, n - 1 do a[#a + 1] = i % 100 end
    local sum = 0
    for _ = 1, rounds do
        local count = #a
        for i = 1, count do sum = sum + a[i] end
    end
    return sum
end

-- Each vec3 is a table of three numbers.
function K.SumVecArray(n, rounds)
    local a = {}
    local x = 0.0
    for _ = 0, n - 1 do
        a[#a + 1] = {x, 1.0, 2.0}
        x = x + 1.0
        if x > 99.5 then x = 0.0 end
    end
    local hits = 0
    for _ = 1, rounds do
        local count = #a
        for i = 1, count do
            if a[i][1] > 49.5 then hits = hits + 1 end
        end
    end
    return hits
end

return K
